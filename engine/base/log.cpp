/*
 * Drops messages below one process-wide level, formats the others into fixed buffers on the stack
 * and writes them to stderr, with the level's name in front.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
LogLevel s_level = LogLevel::Info;
// Indexed by the numeric LogLevel, both for parsing and for output, so the order must match the
// enum.
const char* const kLevelNames[] = {"debug", "info", "warn", "error", "none"};
}  // namespace

void setLogLevel(LogLevel level) { s_level = level; }
LogLevel getLogLevel() { return s_level; }

// The match is exact and case-sensitive; `*out` is left untouched on failure.
bool parseLogLevel(const std::string& text, LogLevel* out) {
    for (int i = 0; i < 5; ++i) {
        if (text == kLevelNames[i]) {
            *out = static_cast<LogLevel>(i);
            return true;
        }
    }
    return false;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void logAt(LogLevel level, const char* format, ...) {
    if (level < s_level || level == LogLevel::None) return;
    // Longer messages are cut to 2047 characters; the line buffer below has room for that plus the
    // prefix and newline.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // One fputs per line so lines from worker threads never interleave mid-line.
    char line[2100];
    std::snprintf(line, sizeof line, "[%s] %s\n", kLevelNames[static_cast<int>(level)], buffer);
    std::fputs(line, stderr);
}

}  // namespace eng
