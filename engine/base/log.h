// printf-style debug log to stderr, filtered by level (--log-level).
#pragma once

#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, None = 4 };

void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// "debug", "info", "warn", "error", "none"; false for anything else.
bool parseLogLevel(const std::string& text, LogLevel* out);

// `text` with control bytes (C0, DEL and C1) and bytes that are not UTF-8 written as \xNN, for
// log lines and messages that quote input (file names, script and config lines): raw ESC, BEL
// or CSI bytes must not reach a terminal. Every log line goes through it.
std::string printable(std::string_view text);
// `text` with every byte that is not part of well-formed UTF-8 written as \xNN: for JSON, whose
// strings must be UTF-8 (store keys and file names may be anything).
std::string utf8Escaped(std::string_view text);

void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The game's own trace lines ("message call back", "pause!") go through log(): level Info.
#define ENG_LOG(...) ::eng::logAt(::eng::LogLevel::Info, __VA_ARGS__)
#define ENG_DEBUG(...) ::eng::logAt(::eng::LogLevel::Debug, __VA_ARGS__)
#define ENG_WARN(...) ::eng::logAt(::eng::LogLevel::Warn, __VA_ARGS__)
#define ENG_ERROR(...) ::eng::logAt(::eng::LogLevel::Error, __VA_ARGS__)

}  // namespace eng
