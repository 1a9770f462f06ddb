// CLevelTask: the task records of the level mode (time limit, star thresholds, bomb count and
// fruit speed of each level), one table for the life of the process.
//
// The table is not read from its file yet, so it is empty and every lookup misses; callers
// already handle a level without a record.
#pragma once

#include <vector>

#include "engine/base/ref.h"

// One level's task. All fields are 0 in a new record; callers read them directly.
class CurTask : public eng::Ref {
public:
    CurTask() = default;

    int m_iLevel = 0;      // level number, the lookup key (1 upwards)
    float m_fTime = 0.f;   // time limit in seconds
    int m_iOneStar = 0;    // score needed for one star
    int m_iTwoStar = 0;    // score needed for two stars
    int m_iThreeStar = 0;  // score needed for three stars
    int m_iBombNum = 0;    // bombs the spawner may throw in this level
    float m_fSpeed = 0.f;  // fruit speed of the level: seconds per step of every thrown object
};

class CLevelTask : public eng::Ref {
public:
    // The one table of the process, made on first use and never destroyed.
    static CLevelTask* getInstance();

    // The first record in table order whose level is `level`, or null. The table keeps it.
    CurTask* getCurTask(int level) const;

private:
    CLevelTask() = default;

    static CLevelTask* s_pTask;

    std::vector<eng::RefPtr<CurTask>> m_pTaskArr;  // the records, in file order
};
