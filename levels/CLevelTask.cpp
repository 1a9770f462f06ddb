#include "levels/CLevelTask.h"

#include "engine/base/log.h"
#include "engine/services/file_utils.h"
#include "engine/services/json_table.h"

namespace {
// What a level may ask for. Beyond these the clock's minutes and the spawner's steps stop
// meaning anything (and a time of 1e30 has no whole number of minutes to show).
constexpr float kLongestTime = 3600.f;   // seconds
constexpr float kFastestSpeed = 0.001f;  // seconds per step of a thrown object
constexpr float kSlowestSpeed = 1.f;
}  // namespace

CLevelTask* CLevelTask::s_pTask = nullptr;

CLevelTask* CLevelTask::getInstance() {
    if (!s_pTask) s_pTask = new CLevelTask();
    return s_pTask;
}

void CLevelTask::ResetInstance() {
    if (s_pTask) s_pTask->release();
    s_pTask = nullptr;
}

void CLevelTask::ReadFile(const char* path) {
    m_pTaskArr.clear();
    // The guarded read logs why a file cannot be read; the table's own line follows.
    std::optional<std::string> text =
        eng::FileUtils::getInstance()->readResource(path, eng::FileKind::Table);
    if (!text) {
        ENG_ERROR("get json data err!");
        return;
    }
    m_pTaskArr = TasksFromText(*text, path);
}

std::vector<eng::RefPtr<CurTask>> CLevelTask::TasksFromText(const std::string& text,
                                                            const std::string& source) {
    std::vector<eng::RefPtr<CurTask>> tasks;
    rapidjson::Document document;
    if (!eng::parseJsonTable(document, text, source, "get json data err!")) return tasks;

    for (rapidjson::SizeType i = 0; i < document.Size(); ++i) {
        eng::JsonRecordReader element(document[i], source, "element", i);
        eng::RefPtr<CurTask> task = eng::makeRef<CurTask>();
        task->m_iLevel = element.readInt("Level");
        task->m_fTime = element.readFloat("Time", 0.f, kLongestTime);
        task->m_iOneStar = element.readInt("One_Star");
        task->m_iTwoStar = element.readInt("Two_Star");
        task->m_iThreeStar = element.readInt("Three_Star");
        task->m_iBombNum = element.readInt("Bomb_Num");
        task->m_fSpeed = element.readFloat("Speed", kFastestSpeed, kSlowestSpeed);
        if (!element.ok()) continue;
        ENG_DEBUG("Level_%d", task->m_iLevel);
        ENG_DEBUG("Time:%f", task->m_fTime);
        ENG_DEBUG("One_Star:%d", task->m_iOneStar);
        ENG_DEBUG("Two_Star:%d", task->m_iTwoStar);
        ENG_DEBUG("Three_Star:%d", task->m_iThreeStar);
        ENG_DEBUG("Bomb_Num:%d", task->m_iBombNum);
        ENG_DEBUG("Speed:%f", task->m_fSpeed);
        tasks.push_back(task);
    }
    return tasks;
}

CurTask* CLevelTask::getCurTask(int level) const {
    for (const eng::RefPtr<CurTask>& task : m_pTaskArr)
        if (task->m_iLevel == level) return task.get();
    return nullptr;
}
