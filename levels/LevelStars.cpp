/*
 * Pure functions of a score and the three thresholds a task carries; nothing is stored between
 * calls.
 */
#include "levels/LevelStars.h"

#include "levels/CLevelTask.h"

namespace level_stars {

int StarsFor(int score, const CurTask& task) {
    return int(score >= task.m_iOneStar) + int(score >= task.m_iTwoStar) +
           int(score >= task.m_iThreeStar);
}

int NextStarScore(int score, const CurTask& task) {
    int next = 0;
    // With thresholds 100, 300, 200 and score 150, next becomes 300, then 200.
    for (int threshold : {task.m_iOneStar, task.m_iTwoStar, task.m_iThreeStar})
        if (threshold > score && (next == 0 || threshold < next)) next = threshold;
    return next;
}

}  // namespace level_stars
