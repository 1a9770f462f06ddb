// ScriptRunner: the headless scenario language, one command per line.
//
//   wait S                 run frames for S seconds of game time (round(S * 60) frames)
//   frames N               run N frames
//   down X Y [F]           finger F (default 0) goes down at design point (X, Y)
//   move X Y [F]           finger F moves to (X, Y)
//   up X Y [F]             finger F is lifted at (X, Y)
//   tap X Y                down, one frame, up, one frame
//   swipe X1 Y1 X2 Y2 S    down at the start and one frame; then for round(S * 60) frames (at
//                          least one) one move per frame along the line, the last one at the
//                          end point; then up at the end point and one frame
//   post NAME              post the named notification
//   settle                 wait, without running frames, for every background job (what it
//                          adds is HTTP: every frame already waits for the image decodes
//                          started before it)
//   shot PATH              write the last drawn frame as a PNG (parent folders are made)
//   dump [PATH]            the state as one line of JSON, to stdout or appended to PATH
//   tree [PATH]            the running scene's node tree as one line of JSON, likewise
//   quit                   end now
// Other parts of the executable add their commands (autoplay, press, key, start).
//
// '#' starts a comment (a path cannot hold '#' or blanks); blank lines are skipped; a UTF-8
// byte-order mark at the start is skipped. Messages quote the script with control bytes escaped.
// Every write (shot, dump, tree) goes only to a regular file or a terminal, opened without
// waiting, and is checked: when one fails, the script stops with a message on
// stderr and run() returns kWriteFailed; a command that finds nothing to act on stops it with
// kNotFound. Design
// points have their origin at the lower left. A finger event is queued and delivered at the
// next frame, through the same path as a real finger. The whole script is checked before the
// first command runs: the first 20 malformed lines are reported as "FILE:LINE: reason", the rest
// counted in one line, and nothing runs.
//
// The commands sit in a table: registerCommand() adds one (or replaces one) with its argument
// check and its action.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "automation/script_host.h"

namespace pelmora {

class ScriptRunner {
public:
    using Args = std::vector<std::string>;
    static constexpr int kNotFound = 3;     // exit status when a command finds nothing to act on
    static constexpr int kWriteFailed = 4;  // exit status when a shot, dump or tree fails
    // Malformed lines reported one by one; the rest are counted in one more line.
    static constexpr size_t kReportedErrors = 20;

    struct CommandSyntax {
        std::string usage;  // "wait S": shown with every error on the command's lines
        size_t minArgs = 0;
        size_t maxArgs = 0;
        // Checks the arguments before the script runs: empty when they are fine, else why not.
        std::function<std::string(const Args&)> check;
        std::function<void(ScriptRunner&, const Args&)> run;
    };

    struct Command {
        std::string name;
        Args args;
        int line = 0;
    };

    // dump and tree without a path write their lines to `out`.
    ScriptRunner(ScriptHost& host, std::ostream& out);

    void registerCommand(const std::string& name, CommandSyntax syntax);

    // The path that names standard input (as /dev/stdin does).
    static constexpr const char* kStandardInput = "-";

    // Reads and checks the script; false when it cannot be read or has malformed lines
    // (errors() names the first kReportedErrors and then counts the rest). "-" and /dev/stdin
    // read standard input to its end (a pipe, a terminal), bounded as a file.
    bool load(const std::string& path);
    bool parse(const std::string& text, const std::string& fileName);
    const std::vector<std::string>& errors() const { return m_errors; }
    const std::vector<Command>& commands() const { return m_commands; }

    // Runs the loaded script to its end, a quit, or the game's end of the main loop. Returns the
    // exit status: 0, or kWriteFailed when a write failed.
    int run();

    // --- For command handlers ---
    ScriptHost& host() { return m_host; }
    // Runs n frames, fewer when the game ends its main loop.
    void runFrames(long long n);
    // Called before every frame that runFrames() runs, after the frame before it (the
    // autoplayer looks at the game and moves its finger here); empty to stop.
    void setBeforeFrame(std::function<void(ScriptRunner&)> hook) {
        m_beforeFrame = std::move(hook);
    }
    // Ends the script after the running command.
    void stop() { m_stopped = true; }
    // The running command cannot go on: says why on stderr (with the script line) and stops
    // the script; run() returns `status`.
    void fail(int status, const std::string& reason);
    // A write of the running command failed: says so on stderr and stops with kWriteFailed.
    void failWrite(const std::string& path, const std::string& reason);
    // Queues finger event `type` of `finger` at design point (x, y) for the next frame.
    void injectFinger(eng::PlatformEvent::Type type, double x, double y, int finger = 0);
    // Down at (x, y), one frame, up, one frame: a finger's tap.
    void tap(double x, double y);
    // One line of output to the runner's stream, or appended to `path` when it is not empty.
    void writeLine(const std::string& line, const std::string& path);
    // The command being run (for log lines).
    const Command* current() const { return m_current; }

    // Number parsing of the argument checks: finite decimal numbers / whole numbers.
    static bool parseNumber(const std::string& text, double* out);
    static bool parseCount(const std::string& text, long long* out);

private:
    void registerBuiltins();

    ScriptHost& m_host;
    std::ostream& m_out;
    std::map<std::string, CommandSyntax> m_syntaxes;
    std::vector<Command> m_commands;
    std::vector<std::string> m_errors;
    const Command* m_current = nullptr;
    bool m_stopped = false;
    int m_status = 0;  // what run() returns
    std::function<void(ScriptRunner&)> m_beforeFrame;
};

}  // namespace pelmora
