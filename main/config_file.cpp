#include "main/config_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"

namespace pelmora {

namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Cuts a comment: '#' at the start of the line or after a blank.
std::string stripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}
}  // namespace

std::string ConfigFile::defaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/pelmora/config";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/pelmora/config";
    return "";
}

bool ConfigFile::read(const std::string& path) {
    std::error_code ec;
    if (path.empty() ||
        (!std::filesystem::exists(path, ec) && !std::filesystem::is_symlink(path, ec))) {
        ENG_DEBUG("config: no file at '%s'; using the defaults", eng::printable(path).c_str());
        return false;
    }
    // The guarded read: a FIFO or a link to /dev/zero is refused instead of hanging the start.
    std::string reason;
    std::optional<std::string> text =
        eng::FileUtils::readFile(path, eng::FileKind::Config, &reason);
    if (!text) {
        warn(path + ": cannot be read (" + reason + "); ignored");
        return false;
    }
    parse(*text, path);
    return true;
}

void ConfigFile::parse(const std::string& text, const std::string& fileName) {
    // A UTF-8 byte-order mark, as some editors write, is not part of the first key.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size())
                                                                  : text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = trim(stripComment(raw));
        if (line.empty()) continue;
        std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : trim(line.substr(0, eq));
        if (key.empty()) {
            warn(where + "expected 'key = value', line ignored");
            continue;
        }
        if (!m_knownKeys.count(key)) {
            warn(where + "unknown key '" + key + "' ignored");
            continue;
        }
        m_values[key] = trim(line.substr(eq + 1));
    }
}

std::optional<std::string> ConfigFile::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

void ConfigFile::warn(std::string message) {
    // Warnings quote the file: its control bytes are escaped before they reach a terminal.
    message = eng::printable(message);
    ENG_WARN("config: %s", message.c_str());
    m_warnings.push_back(std::move(message));
}

}  // namespace pelmora
