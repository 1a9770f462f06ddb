/*
 * Keeps the settings in one process-wide string map, created on first use; a key set twice keeps
 * the later value, and an empty value still counts as set.
 */
#include "engine/base/app_config.h"

namespace eng {

AppConfig& AppConfig::getInstance() {
    static AppConfig instance;
    return instance;
}

void AppConfig::setString(const std::string& key, const std::string& value) {
    m_values[key] = value;
}

std::string AppConfig::getString(const std::string& key, const std::string& fallback) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

bool AppConfig::has(const std::string& key) const {
    return m_values.count(key) != 0;
}

}  // namespace eng
