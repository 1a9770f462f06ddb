// ConfigFile: the user's settings file, `key = value` lines.
//
// A line whose first non-blank character is '#' is a comment, and so is the rest of a line from
// a '#' that follows a blank; blank lines are skipped; keys and values are trimmed. A line
// without '=' or with an empty key, and a key that is not known, give a warning naming the file
// and the line, and are ignored. A later line for the same key wins.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelmora {

class ConfigFile {
public:
    explicit ConfigFile(std::set<std::string> knownKeys) : m_knownKeys(std::move(knownKeys)) {}

    // $XDG_CONFIG_HOME/pelmora/config, else $HOME/.config/pelmora/config; empty when neither
    // variable is set.
    static std::string defaultPath();

    // Reads the file. A missing file is no error (the file is optional): false, no warning. A
    // file that exists but cannot be read gives a warning and false.
    bool read(const std::string& path);
    // Reads `text` as the contents of a file called `fileName` (named in warnings).
    void parse(const std::string& text, const std::string& fileName);

    std::optional<std::string> get(const std::string& key) const;
    // Every warning so far, each also written to the log: "FILE:LINE: reason".
    const std::vector<std::string>& warnings() const { return m_warnings; }

private:
    void warn(std::string message);

    std::set<std::string> m_knownKeys;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_warnings;
};

}  // namespace pelmora
