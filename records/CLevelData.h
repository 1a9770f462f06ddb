// CLevelData: one level's stored progress, kept by PlayerData.
#pragma once

#include "engine/base/ref.h"

class CLevelData : public eng::Ref {
public:
    CLevelData() = default;

    int m_iLevelNo = 0;    // level number, 1 to 16
    int m_iBestScore = 0;  // best score of the level, settings key "Level_%d"
    int m_iStars = 0;      // stars of the game that set that best score (0 to 3), "LevelStar_%d"
};
