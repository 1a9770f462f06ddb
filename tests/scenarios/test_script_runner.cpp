// The headless scenario language: what each command feeds the game, and the check of a whole
// script before anything runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/scene_commands.h"
#include "automation/script_runner.h"
#include "main/lifecycle_platform.h"

using eng::PlatformEvent;
using pelmora::ScriptRunner;

namespace {

// Records what the runner asks for, as one string per step: "frame", "down 0 10,20", "post X".
class RecordingHost : public pelmora::ScriptHost {
public:
    // The calls in the order they came. Most tests compare this list whole, so an extra, missing
    // or swapped step fails them.
    std::vector<std::string> steps;
    int framesUntilEnd = -1;  // the game ends its main loop after this many frames (-1: never)
    int frames = 0;

    void runFrame() override {
        ++frames;
        steps.push_back("frame");
    }
    void injectEvent(const PlatformEvent& e) override {
        const char* kind = e.type == PlatformEvent::Type::FingerDown         ? "down"
                           : e.type == PlatformEvent::Type::FingerMove       ? "move"
                           : e.type == PlatformEvent::Type::FingerUp         ? "up"
                           : e.type == PlatformEvent::Type::Back             ? "back"
                           : e.type == PlatformEvent::Type::ToggleFullscreen ? "fullscreen"
                           : e.type == PlatformEvent::Type::ToggleStats      ? "stats"
                                                                             : "other";
        // %g prints up to six significant digits and drops trailing zeros, so 50 is written "50"
        // and 100 / 3 is written "33.3333". Expected steps must be spelled that way. Events
        // without a finger or a position still print the zeros they hold, as in "back 0 0,0".
        char text[96];
        std::snprintf(text, sizeof text, "%s %d %g,%g", kind, e.finger, e.x, e.y);
        steps.push_back(text);
    }
    // A window of half the design size, 100 points high: (x, y) -> (x / 2, 100 - y / 2).
    eng::Vec2 designToWindow(const eng::Vec2& p) const override {
        // The y axis turns over: design point (100, 40) becomes window point (50, 80), and design
        // y 0 lands at the bottom, 100.
        return {p.x / 2.f, 100.f - p.y / 2.f};
    }
    // With a limit of 4 this turns true once the fourth frame has run and stays true. A negative
    // limit switches the test off whatever the count.
    bool isEnding() const override { return framesUntilEnd >= 0 && frames >= framesUntilEnd; }
    void post(const std::string& name) override { steps.push_back("post " + name); }
    void settle() override { steps.push_back("settle"); }
    bool writeScreenshot(const std::string& path) override {
        steps.push_back("shot " + path);
        return true;
    }
    // Carries the frame count, so the text of a dump also shows when it was taken: after "frames
    // 2" it is {"state":2}.
    std::string stateJson() override { return "{\"state\":" + std::to_string(frames) + "}"; }
    std::string treeJson() override { return "{\"tree\":true}"; }
};

// A runner with its host and output. The runner is built from the other two, and members are built
// in the order they are declared, so it has to stay last.
struct Session {
    RecordingHost host;
    std::ostringstream out;
    ScriptRunner runner{host, out};

    // The first error is read only when parse fails, so front() is not called on an empty list. A
    // failed ASSERT_TRUE leaves only this helper: the calling test goes on to its own checks.
    void play(const std::string& script) {
        ASSERT_TRUE(runner.parse(script, "s.txt")) << runner.errors().front();
        EXPECT_EQ(runner.run(), 0);
    }
};

std::vector<std::string> repeat(const std::string& step, int n) {
    return std::vector<std::string>(n, step);
}

}  // namespace

TEST(ScriptRunner, FingerCommandsQueueOneEventEachInWindowPoints) {
    Session r;
    // "down" gives no finger and reports finger 0, and the text after # is dropped. No "frame" may
    // show up among the steps, since these commands only queue their event.
    r.play("down 100 40\nmove 120 60 2\nup 120 60 2 # lifted\n");
    EXPECT_EQ(r.host.steps,
              (std::vector<std::string>{"down 0 50,80", "move 2 60,70", "up 2 60,70"}));
}

TEST(ScriptRunner, WaitAndFramesRunWholeFrames) {
    Session r;
    r.play("wait 0.5\nframes 3\nwait 0\nwait 0.01\n");
    // Half a second is 30 frames, so a second of script time is 60. A wait of 0.01 s is 0.6 of a
    // frame and still runs one, while a wait of 0 runs none.
    EXPECT_EQ(r.host.frames, 30 + 3 + 0 + 1);
}

TEST(ScriptRunner, TapIsDownFrameUpFrame) {
    Session r;
    r.play("tap 10 20\n");
    EXPECT_EQ(r.host.steps,
              (std::vector<std::string>{"down 0 5,90", "frame", "up 0 5,90", "frame"}));
}

TEST(ScriptRunner, SwipeMovesOncePerFrameAlongTheLineAndEndsAtItsEnd) {
    Session r;
    // 0.05 s at 60 frames a second is 3 moves, at 1/3, 2/3 and 3/3 of the line. The first is
    // design (66.67, 33.33), which is window (33.3333, 83.3333). The down and the up each take a
    // frame of their own, which makes five frames in all.
    r.play("swipe 0 0 200 100 0.05\n");                                         // 3 frames of moves
    EXPECT_EQ(r.host.steps, (std::vector<std::string>{"down 0 0,100", "frame",  //
                                                      "move 0 33.3333,83.3333", "frame",        //
                                                      "move 0 66.6667,66.6667", "frame",        //
                                                      "move 0 100,50", "frame", "up 0 100,50",  //
                                                      "frame"}));
}

TEST(ScriptRunner, OutputCommandsAndQuit) {
    Session r;
    std::string path = ::testing::TempDir() + "/pelmora_runner_out/sub/dump.jsonl";
    // Clears what an earlier run left, so the two lines expected in the file can only come from
    // this script. The test makes no folders for the path: the dump has to create them.
    std::remove(path.c_str());
    r.play("post GameMain\nsettle\nframes 2\ndump\ntree\ndump " + path + "\ndump " + path +
           "\nshot x/y.png\nquit\nframes 5\npost Never\n");
    // dump and tree leave no step here because they ask the host only for text. Nothing after quit
    // may appear, neither the five frames nor the post.
    EXPECT_EQ(r.host.steps, (std::vector<std::string>{"post GameMain", "settle", "frame", "frame",
                                                      "shot x/y.png"}));
    EXPECT_EQ(r.out.str(), "{\"state\":2}\n{\"tree\":true}\n");
    std::ifstream file(path);
    std::stringstream written;
    written << file.rdbuf();
    // The second dump to the same path adds a line and keeps the first.
    EXPECT_EQ(written.str(), "{\"state\":2}\n{\"state\":2}\n");
}

TEST(ScriptRunner, StopsWhenTheGameEndsItsMainLoop) {
    Session r;
    r.host.framesUntilEnd = 4;
    // "wait 1" asks for 60 frames, but the host ends after 4, so the runner has to ask isEnding()
    // between the frames of one command. The post is dropped too, and play() still expects status
    // 0: an ending game is no failure.
    r.play("wait 1\npost Late\n");
    EXPECT_EQ(r.host.steps, repeat("frame", 4));
}

TEST(ScriptRunner, ReportsEveryMalformedLineBeforeRunningAny) {
    RecordingHost host;
    std::ostringstream out;
    ScriptRunner runner(host, out);
    // The number in each comment is the script line that the error must name, so a line added in
    // the middle shifts the expected list below.
    const char* script =
        "frames 2\n"          // 1 fine
        "wiat 1\n"            // 2 unknown command
        "wait\n"              // 3 no argument
        "wait -1\n"           // 4 negative
        "wait soon\n"         // 5 not a number
        "frames 1.5\n"        // 6 not whole
        "down 10\n"           // 7 too few
        "down 1 2 3 4\n"      // 8 too many
        "move 1 2 x\n"        // 9 bad finger
        "tap 1 nan\n"         // 10 not a number
        "swipe 0 0 1 1\n"     // 11 too few
        "post\n"              // 12 no name
        "quit now\n"          // 13 extra argument
        "  # comment only\n"  // 14 fine
        "dump a b\n";         // 15 too many
    EXPECT_FALSE(runner.parse(script, "bad.txt"));
    std::vector<int> lines;
    for (const std::string& e : runner.errors()) {
        // rfind with position 0 matches only at the very start. "bad.txt:" is 8 characters long,
        // so substr(8) begins at the line number and stoi stops at the colon after it.
        ASSERT_EQ(e.rfind("bad.txt:", 0), 0u) << e;
        lines.push_back(std::stoi(e.substr(8)));
    }
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    EXPECT_NE(runner.errors()[0].find("unknown command 'wiat'"), std::string::npos);
    EXPECT_NE(runner.errors()[1].find("expected: wait S"), std::string::npos);
    EXPECT_EQ(host.frames, 0);
}

TEST(ScriptRunner, ReportsTheFirstTwentyMalformedLinesAndCountsTheRest) {
    struct Case {
        int badLines;
        size_t reported;       // lines in errors()
        const char* lastLine;  // the last of them, after the file name
    };
    const Case cases[] = {
        {20, 20, ":21: unknown command 'bogus'"},
        {21, 21, ": and 1 more malformed line"},
        {600000, 21, ": and 599980 more malformed lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLines);
        std::string script = "frames 1\n";
        for (int i = 0; i < c.badLines; ++i) script += "bogus\n";
        RecordingHost host;
        std::ostringstream out;
        ScriptRunner runner(host, out);
        EXPECT_FALSE(runner.parse(script, "big.txt"));
        ASSERT_EQ(runner.errors().size(), c.reported);
        EXPECT_EQ(runner.errors().front(), "big.txt:2: unknown command 'bogus'");
        EXPECT_EQ(runner.errors().back(), std::string("big.txt") + c.lastLine);
    }
}

TEST(SceneCommands, CheckTheirArgumentsAndSendKeysAsAWindowWould) {
    Session bad;
    // Has to come before parse, which checks each line against the commands registered so far.
    pelmora::SceneCommands::install(bad.runner);
    const char* script =
        "press\n"            // 1 no image
        "press A.png 0\n"    // 2 counted from 1
        "press A.png two\n"  // 3 not a number
        "press A.png 1 2\n"  // 4 too many
        "press A.png 3\n"    // 5 fine
        "key space\n"        // 6 unknown key
        "key\n"              // 7 no key
        "start menu\n"       // 8 no such mode
        "start level:0\n"    // 9 levels count from 1
        "start level:12\n";  // 10 fine
    EXPECT_FALSE(bad.runner.parse(script, "bad.txt"));
    std::vector<int> lines;
    for (const std::string& e : bad.runner.errors()) lines.push_back(std::stoi(e.substr(8)));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9}));

    Session keys;
    pelmora::SceneCommands::install(keys.runner);
    keys.play("key escape\nkey f11\nkey f3\n");
    // Keys arrive with the next frame, as a window's do: no frame is run for them.
    EXPECT_EQ(keys.host.steps,
              (std::vector<std::string>{"back 0 0,0", "fullscreen 0 0,0", "stats 0 0,0"}));
}

TEST(ScriptRunner, AMissingScriptFileIsAnError) {
    RecordingHost host;
    std::ostringstream out;
    ScriptRunner runner(host, out);
    EXPECT_FALSE(runner.load("/nonexistent/scenario.txt"));
    ASSERT_EQ(runner.errors().size(), 1u);
    EXPECT_NE(runner.errors()[0].find("/nonexistent/scenario.txt"), std::string::npos);
}

TEST(ScriptRunner, NewCommandsComeFromTheTable) {
    Session r;
    r.runner.registerCommand("autoplay",
                             {"autoplay on|off", 1, 1,
                              [](const ScriptRunner::Args& a) -> std::string {
                                  // An empty string accepts the arguments. Any other text makes
                                  // parse refuse the line, so "maybe" is caught before the action
                                  // could run.
                                  return a[0] == "on" || a[0] == "off" ? "" : "expected on or off";
                              },
                              [](ScriptRunner& runner, const ScriptRunner::Args& a) {
                                  runner.host().post("autoplay " + a[0]);
                              }});
    EXPECT_FALSE(r.runner.parse("autoplay maybe\n", "s.txt"));
    // The same runner parses again after a refusal: neither the old error nor the refused line may
    // carry over into this run.
    r.play("autoplay on\n");
    EXPECT_EQ(r.host.steps, (std::vector<std::string>{"post autoplay on"}));
}

// --- Window hidden and shown ---

namespace {
class ScriptedPlatform : public eng::Platform {
public:
    // One inner list per call of pollEvents, handed out from the front.
    std::vector<std::vector<PlatformEvent>> polls;
    bool open(const eng::WindowConfig&) override { return true; }
    void close() override {}
    void pollEvents(std::vector<PlatformEvent>& out) override {
        // Once the batches are used up, a poll adds nothing. Events are appended to out, and what
        // it already holds stays.
        if (polls.empty()) return;
        out.insert(out.end(), polls.front().begin(), polls.front().end());
        polls.erase(polls.begin());
    }
    eng::Size getWindowSize() const override { return {640, 360}; }
    eng::RenderDevice* getRenderDevice() override { return nullptr; }
    bool isHeadless() const override { return true; }
    double getTime() const override { return 0; }
    void waitForNextFrame(double) override {}
};
}  // namespace

TEST(LifecyclePlatform, HideAndShowCallTheAppOncePerChangeAndNeverReachTheDirector) {
    using T = PlatformEvent::Type;
    ScriptedPlatform inner;
    // Hidden comes twice in one poll and again in the next, so the platform has to remember its
    // state between polls and not just drop repeats within one.
    inner.polls = {{{T::FingerDown, 0, 1, 2}, {T::Hidden}, {T::Hidden}},
                   {{T::Hidden}},
                   {{T::Shown}, {T::FingerUp, 0, 1, 2}, {T::Shown}}};
    std::vector<std::string> calls;
    pelmora::LifecyclePlatform platform(
        inner, [&] { calls.push_back("background"); }, [&] { calls.push_back("foreground"); });
    std::vector<T> seen;
    for (int i = 0; i < 3; ++i) {
        std::vector<PlatformEvent> events;
        platform.pollEvents(events);
        for (const PlatformEvent& e : events) seen.push_back(e.type);
    }
    // Three Hidden and two Shown make one call each. The finger events around them come through in
    // their order, and neither Hidden nor Shown is passed on.
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(seen, (std::vector<T>{T::FingerDown, T::FingerUp}));
}

namespace {

// A host whose screenshots fail, as on a full disk.
class FailingShotHost : public RecordingHost {
public:
    bool writeScreenshot(const std::string& path) override {
        steps.push_back("shot " + path);
        return false;
    }
};

}  // namespace

TEST(ScriptRunner, AFailedWriteStopsTheScriptWithStatusFour) {
    struct Case {
        const char* script;
        const char* path;
    };
    // Each script fails on its first line, by a different command or path. The last path runs
    // through /dev/null, which is not a folder, so no parent folder can be made for it.
    const Case cases[] = {
        {"dump /dev/full\nframes 3\n", "/dev/full"},
        {"tree /dev/full\nframes 3\n", "/dev/full"},
        {"shot out.png\nframes 3\n", "out.png"},
        {"dump /dev/null/not-a-folder/x.jsonl\nframes 3\n", "/dev/null/not-a-folder/x.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FailingShotHost host;
        std::ostringstream out;
        ScriptRunner runner(host, out);
        ASSERT_TRUE(runner.parse(c.script, "s.txt"));
        // The reason goes to stderr, not to the runner's output stream, so the capture has to
        // surround run().
        testing::internal::CaptureStderr();
        EXPECT_EQ(runner.run(), ScriptRunner::kWriteFailed);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("cannot write '") + c.path + "'"), std::string::npos) << err;
        EXPECT_EQ(host.frames, 0);  // nothing after the failed line ran
    }
}

TEST(ScriptRunner, ABomIsSkippedAndErrorsEscapeControlBytes) {
    RecordingHost host;
    std::ostringstream out;
    ScriptRunner runner(host, out);
    // The literal is split after the mark because a hex escape takes every hex digit that follows:
    // joined up, the "f" of "frames" would become part of \xBF.
    EXPECT_TRUE(
        runner.parse("\xEF\xBB\xBF"
                     "frames 1\n",
                     "s.txt"));
    // Here \x1b starts a terminal colour sequence and \x07 rings the bell. Printed raw, an error
    // message would act on the terminal that shows it.
    EXPECT_FALSE(runner.parse("fr\x1b[31mames 1\nwait \x07\n", "s\x1b.txt"));
    ASSERT_EQ(runner.errors().size(), 2u);
    for (const std::string& error : runner.errors()) {
        EXPECT_EQ(error.find_first_of("\x1b\x07"), std::string::npos) << error;
        // The file name is escaped as well: the message holds a backslash followed by x1b, not the
        // byte itself.
        EXPECT_NE(error.find("s\\x1b.txt"), std::string::npos) << error;
    }
    EXPECT_NE(runner.errors()[0].find("fr\\x1b[31mames"), std::string::npos);
}

TEST(ScriptRunner, AScriptThatIsNotARegularFileIsRefusedAtOnce) {
    // /dev/zero never reaches an end, so a loader that read until the end of the file would not
    // return. /tmp is a folder.
    for (const char* path : {"/dev/zero", "/tmp"}) {
        SCOPED_TRACE(path);
        RecordingHost host;
        std::ostringstream out;
        ScriptRunner runner(host, out);
        EXPECT_FALSE(runner.load(path));
        ASSERT_EQ(runner.errors().size(), 1u);
        EXPECT_NE(runner.errors()[0].find("not a regular file"), std::string::npos);
    }
}

namespace {

// A folder of things a script might name as its output, none of them a file to write.
struct OddTargets {
    std::string dir;
    int fifoReader = -1;  // held open on "fifo-read" so a write there would succeed
    int socket = -1;

    OddTargets() {
        // The process id keeps test processes running side by side out of each other's folder.
        // Leftovers are removed first because mkfifo and bind fail on a name that exists.
        dir = ::testing::TempDir() + "/pelmora_odd_targets_" + std::to_string(::getpid());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/folder");
        EXPECT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
        EXPECT_EQ(::mkfifo((dir + "/fifo-read").c_str(), 0600), 0);
        // Without O_NONBLOCK, opening a FIFO for reading waits until a writer opens it, and the
        // test would hang here.
        fifoReader = ::open((dir + "/fifo-read").c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fifoReader, 0);
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/socket", dir.c_str());
        EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~OddTargets() {
        ::close(fifoReader);
        ::close(socket);
        std::filesystem::remove_all(dir);
    }
    std::string readFifo() const {
        char buffer[256];
        // An empty FIFO gives 0 when no writer has it open and -1 when one does, as the descriptor
        // does not block. Both become an empty string.
        const ssize_t n = ::read(fifoReader, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, size_t(n)) : "";
    }
};

}  // namespace

TEST(ScriptRunner, WritesGoOnlyToARegularFileOrATerminalAndNeverWaitToOpen) {
    OddTargets odd;
    struct Case {
        std::string path;
        const char* reason;
    };
    // A plain open for writing on the first FIFO would wait for a reader that never comes, so a
    // runner that did so would hang here instead of failing.
    const Case cases[] = {
        {odd.dir + "/fifo", "a FIFO with no reader, not a regular file or a terminal"},
        {odd.dir + "/fifo-read", "a FIFO, not a regular file or a terminal"},
        {odd.dir + "/socket", "a socket, not a regular file or a terminal"},
        {odd.dir + "/folder", "Is a directory"},
        {"/dev/null", "a character device, not a regular file or a terminal"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"dump", "tree"}) {
            SCOPED_TRACE(std::string(command) + " " + c.path);
            RecordingHost host;
            std::ostringstream out;
            ScriptRunner runner(host, out);
            // The script parses although its target is unfit: the path is looked at only when the
            // command runs.
            ASSERT_TRUE(runner.parse(std::string(command) + " " + c.path + "\nframes 1\n", "s"));
            testing::internal::CaptureStderr();
            EXPECT_EQ(runner.run(), ScriptRunner::kWriteFailed);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("cannot write '" + c.path + "': " + c.reason), std::string::npos)
                << err;
            EXPECT_EQ(host.frames, 0);
        }
    }
    // This FIFO had a reader throughout, so anything written to it by either command would still
    // be waiting here.
    EXPECT_EQ(odd.readFifo(), "") << "nothing reaches a FIFO";

    // A terminal is fine: a pseudo-terminal stands in for one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Raw mode turns off output processing, which would otherwise change the newline to a carriage
    // return and newline and break the exact comparison below.
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    Session r;
    r.play(std::string("dump ") + ::ptsname(master) + "\n");
    char buffer[64] = {};
    const ssize_t n = ::read(master, buffer, sizeof buffer - 1);
    ::close(master);
    EXPECT_EQ(std::string(buffer, n > 0 ? size_t(n) : 0), "{\"state\":0}\n");
}
