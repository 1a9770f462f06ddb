// PlayerData: the player's long-lived progress (best classic score, the highest open level, and
// each level's best score with its stars), loaded from the settings store at start-up.
//
// The setters change memory only; the save operations write to the store. The level end wraps
// its three saves in one eng::SettingsBatch so that a level's result is stored whole or not at
// all.
#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "records/CLevelData.h"

class PlayerData : public eng::Ref {
public:
    // --- The level mode's rules ---
    static constexpr int kLevelCount = 16;  // the level mode's levels, 1 to 16
    // The last level from which a game can still open the next one.
    static constexpr int kLastOpeningLevel = kLevelCount - 1;
    // The stars a level game needs to open the next level.
    static constexpr int kStarsToOpenNext = 2;
    static constexpr bool OpensNextLevel(int starNum) { return starNum >= kStarsToOpenNext; }

    // The settings store's keys; the level keys hold the level number's %d.
    static constexpr const char* kMaxScoreKey = "Max_Score";
    static constexpr const char* kPassLevelKey = "Pass_Level";
    static constexpr const char* kLevelScoreKey = "Level_%d";
    static constexpr const char* kLevelStarsKey = "LevelStar_%d";

    // The one progress store of the process, made on first use and never destroyed.
    static PlayerData* getInstance();
    // Forgets the instance, so that the next getInstance() starts from nothing (tests start
    // each case fresh; the game never calls it).
    static void ResetInstance();

    // Loads the stored progress into memory; start-up calls it once. A pass level of 0 or less
    // becomes 1 and is written at once.
    void init();

    int getScore() const { return m_iMaxScore; }
    int getPassLevel() const { return m_iPassLevel; }

    // The best classic score becomes `score` when that is greater.
    void SetMaxScore(int score);
    // Opens the next level when `level` is the highest open one (or above it), the game won two
    // or three stars (OpensNextLevel), and a level beyond is left: at most one level per call,
    // never past 16.
    void SetPassLevel(int level, int starNum);
    // The level's best score becomes the greater of it and `score`.
    void SetLevelData(int level, int score);
    // The level's stars become `starNum`, whether more or fewer than before.
    void SetStarNum(int level, int starNum);

    // Write the in-memory values to the store: "Max_Score", "Pass_Level", and all 16 levels'
    // "Level_%d" and "LevelStar_%d", changed or not.
    void saveMaxScore();
    void savePassLevel();
    void saveLevelData();
    void saveStarNum();

    // The level's best score and stars; 0 for a level number without a record.
    int findLevelData(int level) const;
    int findStarNum(int level) const;

private:
    PlayerData() = default;
    // Writes `field` of every level under its key (keyFormat holds the level's %d).
    void saveLevels(const char* keyFormat, int CLevelData::*field) const;

    static PlayerData* s_pPlayerdata;

    int m_iMaxScore = 0;   // best classic score, "Max_Score"
    int m_iPassLevel = 0;  // highest level open for play, "Pass_Level"; at least 1 after init
    std::vector<eng::RefPtr<CLevelData>> m_pLevelArr;  // levels 1 to 16 in order, after init
};
