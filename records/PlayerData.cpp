/*
 * Holds the player's progress in memory between a load and explicit saves. init fills the totals
 * and one record per level from the settings store; the setters then change those values, and the
 * save methods copy them back under the same keys. A change that is not followed by its matching
 * save is lost with the process. Level lookups search the records by number, so before init they
 * find nothing.
 */
#include "records/PlayerData.h"

#include <cstdio>
#include <string>

#include "engine/services/settings_store.h"

namespace {

std::string LevelKey(const char* format, int level) {
    // The returned string copies the buffer, so the key outlives this call; "Level_%d" with 7
    // gives "Level_7".
    char key[32];
    std::snprintf(key, sizeof key, format, level);
    return key;
}

}  // namespace

PlayerData* PlayerData::s_pPlayerdata = nullptr;

PlayerData* PlayerData::getInstance() {
    if (!s_pPlayerdata) s_pPlayerdata = new PlayerData();
    return s_pPlayerdata;
}

void PlayerData::ResetInstance() {
    // Unsaved changes go with the instance, and the next one has no level records until init runs
    // on it.
    if (s_pPlayerdata) s_pPlayerdata->release();
    s_pPlayerdata = nullptr;
}

void PlayerData::init() {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    m_iMaxScore = store->getIntegerForKey(kMaxScoreKey);
    m_iPassLevel = store->getIntegerForKey(kPassLevelKey);
    if (m_iPassLevel <= 0) {
        m_iPassLevel = 1;
        store->setIntegerForKey(kPassLevelKey, 1);
    }
    for (int level = 1; level <= kLevelCount; ++level) {
        eng::RefPtr<CLevelData> record = eng::makeRef<CLevelData>();
        record->m_iLevelNo = level;
        record->m_iBestScore = store->getIntegerForKey(LevelKey(kLevelScoreKey, level));
        record->m_iStars = store->getIntegerForKey(LevelKey(kLevelStarsKey, level));
        // Records are appended without clearing the list, so a second init on the same instance
        // would leave two per level.
        m_pLevelArr.push_back(record);
    }
}

void PlayerData::SetMaxScore(int score) {
    if (score > m_iMaxScore) m_iMaxScore = score;
}

void PlayerData::SetPassLevel(int level, int starNum) {
    // With level 3 the highest open, two stars on level 3 open level 4, while a replay of level 2
    // changes nothing. At 15 the step to 16 still passes; at 16 the last test stops it.
    if (m_iPassLevel <= level && OpensNextLevel(starNum) && m_iPassLevel <= kLastOpeningLevel)
        ++m_iPassLevel;
}

void PlayerData::SetLevelData(int level, int score) {
    for (const eng::RefPtr<CLevelData>& record : m_pLevelArr)
        if (record->m_iLevelNo == level && score > record->m_iBestScore)
            record->m_iBestScore = score;
}

void PlayerData::SetStarNum(int level, int starNum) {
    for (const eng::RefPtr<CLevelData>& record : m_pLevelArr)
        if (record->m_iLevelNo == level) record->m_iStars = starNum;
}

void PlayerData::saveMaxScore() {
    // Writes whatever memory holds: before init that is 0, which would replace the stored best.
    eng::SettingsStore::getInstance()->setIntegerForKey(kMaxScoreKey, m_iMaxScore);
}

void PlayerData::savePassLevel() {
    eng::SettingsStore::getInstance()->setIntegerForKey(kPassLevelKey, m_iPassLevel);
}

void PlayerData::saveLevelData() {
    saveLevels(kLevelScoreKey, &CLevelData::m_iBestScore);
}

void PlayerData::saveStarNum() {
    saveLevels(kLevelStarsKey, &CLevelData::m_iStars);
}

// Level by level from 1 to 16, every record of that number: the store then holds what memory
// holds for all 16, changed or not.
void PlayerData::saveLevels(const char* keyFormat, int CLevelData::*field) const {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    for (int level = 1; level <= kLevelCount; ++level)
        for (const eng::RefPtr<CLevelData>& record : m_pLevelArr)
            if (record->m_iLevelNo == level)
                store->setIntegerForKey(LevelKey(keyFormat, level), (*record).*field);
}

int PlayerData::findLevelData(int level) const {
    for (const eng::RefPtr<CLevelData>& record : m_pLevelArr)
        if (record->m_iLevelNo == level) return record->m_iBestScore;
    return 0;
}

int PlayerData::findStarNum(int level) const {
    for (const eng::RefPtr<CLevelData>& record : m_pLevelArr)
        if (record->m_iLevelNo == level) return record->m_iStars;
    return 0;
}
