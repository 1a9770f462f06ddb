#include "engine/services/settings_store.h"

#include <ctime>

#include "engine/base/log.h"

namespace eng {

SettingsStore* SettingsStore::getInstance() {
    // Never destroyed, like the game's records that write to it. Every write is committed when
    // it returns, so there is nothing to flush at exit.
    static SettingsStore* store = new SettingsStore();
    return store;
}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::corruptName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return path + ".corrupt-" + text;
}

void SettingsStore::close() {
    m_backing.reset();
    m_values.clear();
    m_pending.clear();  // an open batch goes on, in memory
    m_path.clear();
    m_warnedMemory = false;
}

bool SettingsStore::open(const std::string& path, const std::string& vfs) {
    close();
    m_path = path;
    m_vfs = vfs;            // the SQLite file's; the browser's store has no choice to make
    m_warnedMemory = true;  // from here on, memory-only is reported by open() itself
    if (path.empty()) {
        ENG_ERROR(
            "settings store: no file name given; keeping values in memory, progress will not "
            "be saved");
        return false;
    }
    return openBacking(path);
}

void SettingsStore::warnMemoryOnce() const {
    if (m_warnedMemory) return;
    m_warnedMemory = true;
    ENG_WARN("settings store used before it was opened; values are kept in memory only");
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    if (!isPersistent()) warnMemoryOnce();
    auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void SettingsStore::loseFile(const std::string& what, const std::string& error) {
    // One line, then the session goes on in memory: a failing disk would otherwise log on
    // every save.
    ENG_ERROR(
        "settings store %s: cannot %s (%s); keeping values in memory, progress will not be "
        "saved",
        m_path.c_str(), what.c_str(), error.c_str());
    m_backing.reset();
}

bool SettingsStore::setIntegerForKey(const std::string& key, int value) {
    m_values[key] = value;
    if (!isPersistent()) {
        warnMemoryOnce();
        return false;
    }
    if (inBatch()) {
        m_pending[key] = value;
        return true;
    }
    std::string error;
    if (persist({{key, value}}, &error)) return true;
    loseFile("write " + printable(key), error);
    return false;
}

bool SettingsStore::setIntegersForKeys(const std::vector<std::pair<std::string, int>>& values) {
    for (const auto& [key, value] : values) m_values[key] = value;
    if (!isPersistent()) {
        warnMemoryOnce();
        return false;
    }
    if (inBatch()) {
        for (const auto& [key, value] : values) m_pending[key] = value;
        return true;
    }
    return writeAll(values);
}

bool SettingsStore::writeAll(const std::vector<std::pair<std::string, int>>& values) {
    std::string error;
    if (persist(values, &error)) return true;
    loseFile("write a batch of values", error);
    return false;
}

void SettingsStore::beginBatch() {
    ++m_batchDepth;
}

bool SettingsStore::endBatch() {
    if (m_batchDepth == 0) return isPersistent();  // an end without a begin: nothing to do
    if (--m_batchDepth > 0) return isPersistent();
    std::vector<std::pair<std::string, int>> values(m_pending.begin(), m_pending.end());
    m_pending.clear();
    // The store may have been closed or lost since the batch began: the values stay in memory.
    if (!isPersistent()) return false;
    if (values.empty()) return true;
    return writeAll(values);
}

SettingsBatch::SettingsBatch(SettingsStore* store) : m_store(store) {
    m_store->beginBatch();
}

SettingsBatch::~SettingsBatch() {
    m_store->endBatch();
}

std::vector<std::pair<std::string, int>> SettingsStore::keys() const {
    return {m_values.begin(), m_values.end()};
}

}  // namespace eng
