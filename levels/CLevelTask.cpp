#include "levels/CLevelTask.h"

CLevelTask* CLevelTask::s_pTask = nullptr;

CLevelTask* CLevelTask::getInstance() {
    if (!s_pTask) s_pTask = new CLevelTask();
    return s_pTask;
}

CurTask* CLevelTask::getCurTask(int level) const {
    for (const eng::RefPtr<CurTask>& task : m_pTaskArr)
        if (task->m_iLevel == level) return task.get();
    return nullptr;
}
