/*
 * Keeps the item counts in memory and copies each change to the settings store, one key per item.
 * ReadProp has to run first: until then findEntry finds nothing, so counts read as 0 and changes
 * are dropped silently. addProp and ReduceProp take the same path: find the entry, work out the
 * clamped count, store it.
 */
#include "records/PlayerProp.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/services/settings_store.h"

namespace {

void StoreCount(const Prop& entry) {
    eng::SettingsStore::getInstance()->setIntegerForKey(PlayerProp::PropKey(entry.m_iPropId),
                                                        entry.m_iPropNum);
}

}  // namespace

std::string PlayerProp::PropKey(int id) {
    // The longest key, "Item_" with an 11-character int and the terminator, takes 17 bytes.
    char key[32];
    std::snprintf(key, sizeof key, "Item_%d", id);
    return key;
}

PlayerProp* PlayerProp::s_pPlayProp = nullptr;

PlayerProp* PlayerProp::getInstance() {
    if (!s_pPlayProp) s_pPlayProp = new PlayerProp();
    return s_pPlayProp;
}

void PlayerProp::ResetInstance() {
    if (s_pPlayProp) s_pPlayProp->release();
    s_pPlayProp = nullptr;
}

// Appends without clearing, so it relies on running once per instance.
void PlayerProp::ReadProp() {
    eng::SettingsStore* store = eng::SettingsStore::getInstance();
    for (int id = 1; id <= kItemCount; ++id) {
        const std::string key = PropKey(id);
        ENG_DEBUG("%s", key.c_str());
        eng::RefPtr<Prop> entry = eng::makeRef<Prop>();
        entry->m_iPropId = id;
        entry->m_iPropNum = store->getIntegerForKey(key);
        m_pPropArr.push_back(entry);
    }
}

Prop* PlayerProp::findEntry(int id) const {
    for (const eng::RefPtr<Prop>& entry : m_pPropArr)
        if (entry->m_iPropId == id) return entry.get();
    return nullptr;
}

int PlayerProp::FindPropNum(int id) const {
    const Prop* entry = findEntry(id);
    return entry ? entry->m_iPropNum : 0;
}

void PlayerProp::addProp(int id, int num) {
    Prop* entry = findEntry(id);
    if (!entry) return;
    // Clamped: 2147483600 plus 100 gives 2147483647.
    entry->m_iPropNum = AddPropCount(entry->m_iPropNum, num);
    ENG_LOG("get prop%d:%d", id, entry->m_iPropNum);
    StoreCount(*entry);
}

void PlayerProp::ReduceProp(int id, int num) {
    Prop* entry = findEntry(id);
    if (!entry) return;
    // Widened before the minus sign, because -INT_MIN does not fit an int. Taking 5 from 2 stores
    // -3.
    entry->m_iPropNum = AddPropCount(entry->m_iPropNum, -static_cast<long long>(num));
    StoreCount(*entry);
}
