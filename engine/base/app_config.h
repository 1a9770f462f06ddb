// AppConfig: the settings that come from outside the resources (command-line flags and the
// user's config file), filled in by the executable before the game starts. The game reads them
// here, so it never parses flags or files of its own.
#pragma once

#include <map>
#include <string>

namespace eng {

class AppConfig {
public:
    // Base address of the network time service ("http://host:port"); empty when none is set,
    // and then the clock service reads the device clock.
    static constexpr const char* kTimeService = "time_service";
    // Multisampling of the window: "auto", "on" or "off" (read by the executable as it opens the
    // window; the game itself never reads it).
    static constexpr const char* kMultisample = "multisample";

    static AppConfig& getInstance();

    void setString(const std::string& key, const std::string& value);
    // The value set for `key`, or `fallback` when none was set.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool has(const std::string& key) const;
    // Forgets every value (tests start each case fresh).
    void clear() { m_values.clear(); }

private:
    std::map<std::string, std::string> m_values;
};

}  // namespace eng
