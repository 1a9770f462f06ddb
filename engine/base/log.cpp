#include "engine/base/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
LogLevel s_level = LogLevel::Info;
// Indexed by the numeric LogLevel, both for parsing and for output, so the order must match the
// enum.
const char* const kLevelNames[] = {"debug", "info", "warn", "error", "none"};
}  // namespace

void setLogLevel(LogLevel level) {
    s_level = level;
}
LogLevel getLogLevel() {
    return s_level;
}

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

namespace {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut off).
size_t utf8SequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

void appendEscaped(std::string& out, unsigned char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    out += escaped;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceAt(text, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // C1 controls (U+0080 to U+009F) act on terminals too, as CSI does.
        const bool control = length == 1 ? (c < 0x20 || c == 0x7f)
                                         : length == 2 && c == 0xC2 &&
                                               static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (length == 0 || control) {
            for (size_t k = 0; k < std::max<size_t>(length, 1); ++k)
                appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += std::max<size_t>(length, 1);
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string utf8Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (const size_t length = utf8SequenceAt(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            appendEscaped(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return out;
}

void logAt(LogLevel level, const char* format, ...) {
    if (level < s_level || level == LogLevel::None) return;
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // One fputs per line so lines from worker threads never interleave mid-line. Messages quote
    // file names, keys and values from outside: whatever a caller forgot to escape, no control
    // byte reaches the terminal.
    const std::string line =
        std::string("[") + kLevelNames[static_cast<int>(level)] + "] " + printable(buffer) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace eng
