// Index: argument checks / the built-in commands (registerBuiltins) / loading and parsing a
// script / running and failing / fingers and frames / writing lines and files.
#include "automation/script_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "automation/output_file.h"
#include "engine/base/log.h"
#include "engine/services/file_utils.h"

namespace pelmora {

namespace {

constexpr double kFramesPerSecond = 60.0;
constexpr double kMaxSeconds = 1e6;  // longer waits are surely typing mistakes
// The same ceiling as kMaxSeconds seen in frames: 1e6 s * 60 = 60,000,000, so "frames" cannot ask
// for a longer run than "wait" can.
constexpr long long kMaxFrames = 60'000'000;
constexpr long long kMaxFinger = 1023;

using Args = ScriptRunner::Args;
using PlatformEvent = eng::PlatformEvent;

// Rounds to the nearest frame, halves away from zero: 0.5 s gives 30 frames, 0.01 s gives 0.6 and
// so 1, and 0.008 s gives 0.48 and so 0, which means that a very short wait runs no frame at all.
long long framesFor(double seconds) {
    return std::llround(seconds * kFramesPerSecond);
}

// Looks at the first `count` arguments and stops early when there are fewer, so an argument after
// them (a finger, a duration) needs its own check. Like the other checks here it returns an empty
// string for success, else text that parse() puts into its error line.
std::string checkNumbers(const Args& args, size_t count) {
    double v = 0.0;
    for (size_t i = 0; i < count && i < args.size(); ++i) {
        if (!ScriptRunner::parseNumber(args[i], &v)) return "'" + args[i] + "' is not a number";
    }
    return "";
}

// The upper bound also keeps the product in framesFor() small enough for its conversion to a whole
// number.
std::string checkSeconds(const std::string& text) {
    double s = 0.0;
    if (!ScriptRunner::parseNumber(text, &s)) return "'" + text + "' is not a number of seconds";
    if (s < 0.0 || s > kMaxSeconds)
        return "seconds must be from 0 to " + std::to_string(static_cast<long long>(kMaxSeconds));
    return "";
}

// Shared by down, move and up. The finger is optional, so it is looked at only when a third
// argument exists; parseCount() already refuses a minus sign, which leaves just the upper limit to
// test.
std::string checkFinger(const Args& args) {
    if (std::string error = checkNumbers(args, 2); !error.empty()) return error;
    long long finger = 0;
    if (args.size() > 2 && (!ScriptRunner::parseCount(args[2], &finger) || finger > kMaxFinger))
        return "finger '" + args[2] + "' must be a whole number from 0 to " +
               std::to_string(kMaxFinger);
    return "";
}

// An empty path has to be refused when it is given as an argument, because writeLine() takes an
// empty path to mean the output stream. No argument at all is fine: dump and tree allow it.
std::string checkPath(const Args& args) {
    if (!args.empty() && args[0].empty()) return "empty path";
    return "";
}

// For arguments that a check has already accepted. The result of parseNumber() is ignored, so text
// that is not a number would silently become 0.
double number(const std::string& text) {
    double v = 0.0;
    ScriptRunner::parseNumber(text, &v);
    return v;
}

// Builds the table entry for down, move and up, which differ only in usage text and event type.
// The type is captured by value because the handler lives on in the table after this function has
// returned.
ScriptRunner::CommandSyntax fingerCommand(const char* usage, PlatformEvent::Type type) {
    return {usage, 2, 3, checkFinger, [type](ScriptRunner& runner, const Args& args) {
                long long finger = 0;
                if (args.size() > 2) ScriptRunner::parseCount(args[2], &finger);
                runner.injectFinger(type, number(args[0]), number(args[1]),
                                    static_cast<int>(finger));
            }};
}

// For "out/a/shot.png" this makes "out" and "out/a"; for a bare "shot.png" there is no parent and
// nothing to do. Folders that already exist are no error. The error_code overload is used so that
// a failure comes back as text for failWrite() and not as an exception.
bool makeParentFolders(const std::string& path, std::string* error) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        *error = "cannot make the folder '" + parent.string() + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// The built-in commands go in first, so a later registerCommand() with the same name replaces one
// of them. The host and the stream are held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(ScriptHost& host, std::ostream& out) : m_host(host), m_out(out) {
    registerBuiltins();
}

void ScriptRunner::registerCommand(const std::string& name, CommandSyntax syntax) {
    m_syntaxes[name] = std::move(syntax);
}

void ScriptRunner::registerBuiltins() {
    registerCommand("wait",
                    {"wait S", 1, 1, [](const Args& a) { return checkSeconds(a[0]); },
                     [](ScriptRunner& r, const Args& a) { r.runFrames(framesFor(number(a[0]))); }});
    registerCommand("frames", {"frames N", 1, 1,
                               [](const Args& a) -> std::string {
                                   // Zero is accepted and runs nothing.
                                   long long n = 0;
                                   if (!parseCount(a[0], &n) || n > kMaxFrames)
                                       return "'" + a[0] + "' is not a whole number of frames";
                                   return "";
                               },
                               [](ScriptRunner& r, const Args& a) {
                                   // Parsed a second time because a check hands back only an error
                                   // text, not the value it read.
                                   long long n = 0;
                                   parseCount(a[0], &n);
                                   r.runFrames(n);
                               }});
    registerCommand("down", fingerCommand("down X Y [F]", PlatformEvent::Type::FingerDown));
    registerCommand("move", fingerCommand("move X Y [F]", PlatformEvent::Type::FingerMove));
    registerCommand("up", fingerCommand("up X Y [F]", PlatformEvent::Type::FingerUp));
    registerCommand("tap",
                    {"tap X Y", 2, 2, [](const Args& a) { return checkNumbers(a, 2); },
                     [](ScriptRunner& r, const Args& a) { r.tap(number(a[0]), number(a[1])); }});
    registerCommand("swipe", {"swipe X1 Y1 X2 Y2 S", 5, 5,
                              [](const Args& a) {
                                  // The four coordinates may be any finite numbers, but the fifth
                                  // argument is a duration and must also lie in the range of
                                  // checkSeconds(). The first error found is the one reported.
                                  std::string error = checkNumbers(a, 4);
                                  return error.empty() ? checkSeconds(a[4]) : error;
                              },
                              [](ScriptRunner& r, const Args& a) {
                                  double x1 = number(a[0]), y1 = number(a[1]);
                                  double x2 = number(a[2]), y2 = number(a[3]);
                                  // At least one step, even for a duration that rounds to 0
                                  // frames: the division below needs a divisor other than zero,
                                  // and the finger must still reach the end point.
                                  long long steps = std::max(1LL, framesFor(number(a[4])));
                                  r.injectFinger(PlatformEvent::Type::FingerDown, x1, y1);
                                  r.runFrames(1);
                                  // Counts from 1 so that no move repeats the start point and the
                                  // last one has t = 1. "swipe 0 0 100 0 0.05" has 3 steps, with
                                  // moves at x = 33.3, 66.7 and 100, and takes 5 frames in all
                                  // with the one after the down and the one after the up.
                                  for (long long i = 1; i <= steps; ++i) {
                                      double t =
                                          static_cast<double>(i) / static_cast<double>(steps);
                                      r.injectFinger(PlatformEvent::Type::FingerMove,
                                                     x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
                                      r.runFrames(1);
                                  }
                                  r.injectFinger(PlatformEvent::Type::FingerUp, x2, y2);
                                  r.runFrames(1);
                              }});
    registerCommand("post", {"post NAME", 1, 1, nullptr,
                             [](ScriptRunner& r, const Args& a) { r.host().post(a[0]); }});
    registerCommand("settle", {"settle", 0, 0, nullptr,
                               [](ScriptRunner& r, const Args&) { r.host().settle(); }});
    registerCommand("shot", {"shot PATH", 1, 1, checkPath, [](ScriptRunner& r, const Args& a) {
                                 std::string error;
                                 // The folders come first, and a failure there skips the
                                 // screenshot, so just one reason is reported.
                                 if (!makeParentFolders(a[0], &error))
                                     r.failWrite(a[0], error);
                                 else if (!r.host().writeScreenshot(a[0]))
                                     r.failWrite(a[0], "the screenshot was not written");
                             }});
    registerCommand("dump", {"dump [PATH]", 0, 1, checkPath, [](ScriptRunner& r, const Args& a) {
                                 r.writeLine(r.host().stateJson(), a.empty() ? "" : a[0]);
                             }});
    registerCommand("tree", {"tree [PATH]", 0, 1, checkPath, [](ScriptRunner& r, const Args& a) {
                                 r.writeLine(r.host().treeJson(), a.empty() ? "" : a[0]);
                             }});
    registerCommand("quit",
                    {"quit", 0, 0, nullptr, [](ScriptRunner& r, const Args&) { r.stop(); }});
}

bool ScriptRunner::parseNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod also takes hex, "inf" and "nan": only plain decimal numbers are meant here.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    // Catches hex, which passes the test above: strtod reads "0x10" as 16. Exponents such as "1e3"
    // stay allowed.
    if (text.find_first_of("xXnN") != std::string::npos) return false;
    *out = v;
    return true;
}

bool ScriptRunner::parseCount(const std::string& text, long long* out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Fifteen digits always fit in a long long, so stoll below cannot throw. Leading zeros count
    // towards the limit.
    if (text.size() > 15) return false;
    *out = std::stoll(text);
    return true;
}

bool ScriptRunner::load(const std::string& path) {
    std::string reason;
    std::optional<std::string> text;
    // "-" and /dev/stdin read what was piped or typed in, under the size cap of a script file.
    // Any other FIFO or device stays refused: nothing says it will ever end.
    const bool standardInput = path == kStandardInput || path == "/dev/stdin";
    // The name that error lines show, since "-" would tell the reader little.
    const std::string name = path == kStandardInput ? "(standard input)" : path;
    if (standardInput) {
        if (::isatty(STDIN_FILENO))
            std::fprintf(stderr,
                         "pelmora: reading the script from the terminal; end it with "
                         "Ctrl-D\n");
        text = eng::FileUtils::readStandardInput(eng::FileKind::Script, &reason);
    } else {
        text = eng::FileUtils::readFile(path, eng::FileKind::Script, &reason);
    }
    if (!text) {
        // Drops the commands of a script loaded earlier, so that a run() after a failed load does
        // not replay them.
        m_commands.clear();
        m_errors.assign(1, eng::printable(name + ": cannot read the script (" + reason + ")"));
        return false;
    }
    return parse(*text, name);
}

// Replaces whatever was loaded before. Checking goes on after a bad line so that one pass reports
// them all. The well-formed lines are kept even when the result is false, so the caller must look
// at the result before calling run().
bool ScriptRunner::parse(const std::string& text, const std::string& fileName) {
    m_commands.clear();
    m_errors.clear();
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no command.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size())
                                                                  : text);
    std::string raw;
    int lineNumber = 0;
    long long unreported = 0;  // malformed lines past the first kReportedErrors
    auto report = [&](std::string message) {
        if (m_errors.size() < kReportedErrors)
            m_errors.push_back(std::move(message));
        else
            ++unreported;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Without a '#', find() gives npos and substr() keeps the whole line. The cut comes before
        // the split into words, so a '#' inside a word ends that word too.
        std::string line = raw.substr(0, raw.find('#'));
        // Splitting on white space also drops the carriage return of a file with CRLF line ends.
        std::istringstream words(line);
        Command command;
        command.line = lineNumber;
        if (!(words >> command.name)) continue;
        for (std::string word; words >> word;) command.args.push_back(word);

        std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        auto syntax = m_syntaxes.find(command.name);
        if (syntax == m_syntaxes.end()) {
            // Every message quotes the script: printable() keeps its control bytes off the
            // terminal.
            report(eng::printable(where + "unknown command '" + command.name + "'"));
            continue;
        }
        const CommandSyntax& s = syntax->second;
        std::string error;
        // The count is tested before the check runs, because checks such as the one of "wait"
        // index their arguments without looking at the size.
        if (command.args.size() < s.minArgs || command.args.size() > s.maxArgs)
            error = "wrong number of arguments";
        else if (s.check)
            error = s.check(command.args);
        if (!error.empty()) {
            report(eng::printable(where + error + " (expected: " + s.usage + ")"));
            continue;
        }
        m_commands.push_back(std::move(command));
    }
    // A file that is no script at all (a picture, a log) would bury the terminal in lines.
    if (unreported > 0)
        m_errors.push_back(eng::printable(fileName) + ": and " + std::to_string(unreported) +
                           " more malformed line" + (unreported == 1 ? "" : "s"));
    return m_errors.empty();
}

// Stop flag and status are reset here, so a loaded script can be run again. Both the stop flag and
// the end of the main loop are looked at between commands; a command in progress is left to finish
// by itself.
int ScriptRunner::run() {
    m_stopped = false;
    m_status = 0;
    for (const Command& command : m_commands) {
        if (m_stopped) break;
        if (m_host.isEnding()) {
            ENG_LOG("script: the game ended its main loop before line %d", command.line);
            break;
        }
        // Points into m_commands, so a handler must not call load() or parse() on this runner
        // while the script runs.
        m_current = &command;
        // at() finds the name because parse() accepted only registered ones and nothing removes an
        // entry from the table.
        m_syntaxes.at(command.name).run(*this, command.args);
    }
    m_current = nullptr;
    return m_status;
}

// Does not interrupt the caller: it records the status, sets the stop flag and returns, so a
// handler has to return by itself after calling it. If it is called twice, the later status wins.
// Outside a running command the line is given as 0.
void ScriptRunner::fail(int status, const std::string& reason) {
    const int line = m_current ? m_current->line : 0;
    // Straight to stderr, not the log: the message must be seen whatever --log-level says.
    std::fprintf(stderr, "pelmora: script line %d: %s; the script stops\n", line,
                 eng::printable(reason).c_str());
    m_status = status;
    stop();
}

void ScriptRunner::failWrite(const std::string& path, const std::string& reason) {
    fail(kWriteFailed, "cannot write '" + path + "': " + reason);
}

void ScriptRunner::injectFinger(PlatformEvent::Type type, double x, double y, int finger) {
    eng::Vec2 window = m_host.designToWindow({static_cast<float>(x), static_cast<float>(y)});
    PlatformEvent event;
    event.type = type;
    event.finger = finger;
    event.x = window.x;
    event.y = window.y;
    m_host.injectEvent(event);
}

// The frame between the two events lets the game handle the press before the release; queued
// together, both would arrive in the same frame.
void ScriptRunner::tap(double x, double y) {
    injectFinger(PlatformEvent::Type::FingerDown, x, y);
    runFrames(1);
    injectFinger(PlatformEvent::Type::FingerUp, x, y);
    runFrames(1);
}

// The hook runs before the frame, so a finger event it injects is delivered in that very frame.
// The end of the main loop is tested before each frame, but stop() is not: it takes effect once
// the command is over.
void ScriptRunner::runFrames(long long n) {
    for (long long i = 0; i < n && !m_host.isEnding(); ++i) {
        if (m_beforeFrame) m_beforeFrame(*this);
        m_host.runFrame();
    }
}

void ScriptRunner::writeLine(const std::string& line, const std::string& path) {
    if (path.empty()) {
        m_out << line << '\n';
        // Flushed line by line so that a reader of the stream sees the line at once and a write
        // error shows up here, while the script line that caused it is still known.
        m_out.flush();
        if (!m_out) failWrite("standard output", "the stream refused the line");
        return;
    }
    std::string error;
    if (!makeParentFolders(path, &error)) {
        failWrite(path, error);
        return;
    }
    // Appending lets several dumps to one path build up a file with one JSON document per line.
    if (!OutputFile::write(path, line + '\n', OutputFile::Mode::Append, &error))
        failWrite(path, error);
}

}  // namespace pelmora
