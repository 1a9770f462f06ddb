// The real executable in a real window, on a private Xvfb server: a normal close (the frame
// limit, SIGTERM, which SDL turns into the same quit as the window's close button) ends the game
// with exit 0. In a sanitizer build that includes the leak check at the exit, which must find
// nothing once the window system's own libraries are accounted for (tests/lsan.supp). Skipped
// where no Xvfb is installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scenarios/pelmora_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// Starts `argv` with `env`, stdout and stderr both into `output`. Descriptors without
// close-on-exec (a pipe's end) are inherited.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env,
            const fs::path& output) {
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    std::vector<char*> cenv;
    for (std::string& e : envCopy) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string xvfb = findOnPath("Xvfb");
        if (xvfb.empty()) GTEST_SKIP() << "no Xvfb on PATH: the windowed runs need one";
        scratch = pelmora_process::MakeScratchDir("window");
        ASSERT_FALSE(scratch.empty());
        // The server picks a free display and writes its number to the pipe.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        serverPid = spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                           "-screen", "0", "1280x800x24"},
                          {}, scratch / "xvfb.txt");
        close(fds[1]);
        ASSERT_GT(serverPid, 0);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty())
            << "Xvfb gave no display: " << pelmora_process::ReadFile(scratch / "xvfb.txt");
        display = ":" + number;
    }

    void TearDown() override {
        if (serverPid > 0) {
            kill(serverPid, SIGTERM);
            test_support::WaitForChild(serverPid, 10s);
        }
    }

    std::vector<std::string> gameEnvironment() const {
        std::vector<std::string> env{"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy",
                                     "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                     "XDG_DATA_HOME=" + (scratch / "xdg-data").string()};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER" &&
                name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "WAYLAND_DISPLAY")
                env.push_back(entry);
        }
        return env;
    }

    fs::path scratch;
    pid_t serverPid = -1;
    std::string display;
};

TEST_F(WindowRun, ANormalCloseEndsTheGameWithExitZeroAndNoLeakReport) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        bool terminate;  // SIGTERM once the window shows its first frames
    };
    const Case cases[] = {
        {"frame limit", {"--quit-after-frames", "30"}, false},
        {"SIGTERM", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = scratch / (std::string(c.name) + ".txt");
        std::vector<std::string> argv{
            PELMORA_EXECUTABLE,     "--window",    "320x180", "--resources",
            PELMORA_TEST_RESOURCES, "--log-level", "debug"};
        argv.insert(argv.end(), c.flags.begin(), c.flags.end());
        const pid_t game = spawn(argv, gameEnvironment(), log);
        ASSERT_GT(game, 0);
        if (c.terminate) {
            // The window's icon is set (or refused, with a line) right after the window and its
            // renderer are made: the GL driver is loaded by then.
            const auto deadline = std::chrono::steady_clock::now() + pelmora_process::kDeadline;
            auto running = [game] {
                siginfo_t info{};
                return waitid(P_PID, static_cast<id_t>(game), &info, WEXITED | WNOHANG | WNOWAIT) ==
                           0 &&
                       info.si_pid == 0;
            };
            while (pelmora_process::ReadFile(log).find("window icon") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline && running())
                std::this_thread::sleep_for(20ms);
            std::this_thread::sleep_for(500ms);
            kill(game, SIGTERM);
        }
        const int exitCode = test_support::WaitForChild(game, pelmora_process::kDeadline).status;
        const std::string output = pelmora_process::ReadFile(log);
        EXPECT_EQ(exitCode, 0) << output;
        EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    }
}

// --autoplay in a real window: the computer declines the level's gift offer, taps its hint away
// and swipes through the fruit in the window's own frames, then the frame limit ends the game.
TEST_F(WindowRun, TheComputerPlaysALevelGameInTheWindow) {
    const fs::path log = scratch / "autoplay.txt";
    const pid_t game =
        spawn({PELMORA_EXECUTABLE, "--window", "320x180", "--resources", PELMORA_TEST_RESOURCES,
               "--data-dir", (scratch / "data").string(), "--log-level", "debug", "--autoplay",
               "--start", "level:1", "--stats", "--quit-after-frames", "600"},
              gameEnvironment(), log);
    ASSERT_GT(game, 0);
    const int exitCode = test_support::WaitForChild(game, pelmora_process::kDeadline).status;
    const std::string output = pelmora_process::ReadFile(log);
    EXPECT_EQ(exitCode, 0) << output;
    const size_t offer = output.find("autoplay: presses BuyScene/Cancel.png");
    const size_t hint = output.find("autoplay: presses GameMain/Hint.png");
    EXPECT_NE(offer, std::string::npos) << output;
    EXPECT_NE(hint, std::string::npos) << output;
    EXPECT_LT(offer, hint) << "the offer first, then the hint";
    const size_t figures = output.find("] autoplay: ", output.find("frame time over"));
    ASSERT_NE(figures, std::string::npos) << output;
    const int swipes = std::atoi(output.c_str() + figures + std::strlen("] autoplay: "));
    EXPECT_GE(swipes, 1) << output.substr(figures, 200);
    EXPECT_EQ(output.find("LeakSanitizer"), std::string::npos) << output;
}

}  // namespace
