// CLevelTask: the task records of the level mode (time limit, star thresholds, bomb count and
// fruit speed of each level), read once at start-up from "Date/Task.json".
//
// The file is an array of objects with the members "Level", "Time", "One_Star", "Two_Star",
// "Three_Star", "Bomb_Num" and "Speed", all required ("Time" and "Speed" may have fractions,
// the others are integers; the time is 0 to 3600 seconds, the speed 0.001 to 1 second per
// step). An element that lacks one or holds the wrong type is skipped with
// a log line naming its index and the member; the others load. A file that is missing or not
// JSON leaves the table empty ("get json data err!"); a root that is not an array too, quietly.
#pragma once

#include <string>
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
    // Forgets the instance, so that the next getInstance() starts from nothing (tests start
    // each case fresh; the game never calls it).
    static void ResetInstance();

    // Empties the table, then loads it from the resource at `path`. Start-up calls it once.
    void ReadFile(const char* path);
    // The records of a table's text, in file order; `source` names it in log lines. Empty when
    // the text is not JSON ("get json data err!") or its root is not an array.
    static std::vector<eng::RefPtr<CurTask>> TasksFromText(const std::string& text,
                                                           const std::string& source);

    // The first record in table order whose level is `level`, or null. The table keeps it.
    CurTask* getCurTask(int level) const;

private:
    CLevelTask() = default;

    static CLevelTask* s_pTask;

    std::vector<eng::RefPtr<CurTask>> m_pTaskArr;  // the records, in file order
};
