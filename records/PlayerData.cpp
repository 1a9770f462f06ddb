#include "records/PlayerData.h"

#include "engine/services/settings_store.h"

PlayerData* PlayerData::s_pPlayerdata = nullptr;

PlayerData* PlayerData::getInstance() {
    if (!s_pPlayerdata) s_pPlayerdata = new PlayerData();
    return s_pPlayerdata;
}

void PlayerData::init() {
    m_iMaxScore = eng::SettingsStore::getInstance()->getIntegerForKey("Max_Score");
}
