// The real pelmora executable run as a child process for the scenario tests: a scratch folder
// holds its config home, its data home and what it writes on stdout and stderr; the run has a
// deadline, and every stdout line that parses as JSON comes back as a document.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_exit.h"

extern char** environ;

namespace pelmora_process {

namespace fs = std::filesystem;

struct Run {
    int exitCode = -1;  // -1: killed or did not finish
    std::string out;
    std::string err;
    std::vector<rapidjson::Document> lines;  // every stdout line that parses as JSON
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder under the test temp dir, with the empty config home the runs use. Empty (and
// a failure) when it cannot be made.
inline fs::path MakeScratchDir(const std::string& prefix) {
    std::string pattern = (fs::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make " << pattern << ": " << std::strerror(errno);
        return {};
    }
    fs::create_directories(fs::path(pattern) / "config");
    return pattern;
}

// Writes `script` to `file` and gives the flags that run it headless with that data folder and
// the test resources.
inline std::vector<std::string> ScriptArgs(const fs::path& file, const std::string& script,
                                           const fs::path& dataDir) {
    std::ofstream(file) << script;
    return {"--headless",     "--script",    file.string(),         "--data-dir",
            dataDir.string(), "--resources", PELMORA_TEST_RESOURCES};
}

// Generous, for a sanitizer build on a busy machine; a hang fails the test, not CTest.
inline constexpr std::chrono::seconds kDeadline{400};

// Runs pelmora with `args`. The user's own config and saves never take part: the config and
// data homes are `scratch`/config and `scratch`/xdg-data, and stdout and stderr go to
// `scratch`/stdout<tag>.txt and stderr<tag>.txt. The exit code is not judged here.
// `whileRunning`, when given, is called with the child's pid every few milliseconds until it
// ends (to signal it, for example). `standardInput`, when given, is written into a pipe that is
// the child's standard input (closed after it); else the child inherits the test's.
inline Run RunPelmora(std::vector<std::string> args, const fs::path& scratch,
                      const std::string& tag = "",
                      std::chrono::steady_clock::duration limit = kDeadline,
                      const std::function<void(pid_t)>& whileRunning = {},
                      const std::optional<std::string>& standardInput = std::nullopt) {
    std::vector<std::string> argv{PELMORA_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> env{"XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                 "XDG_DATA_HOME=" + (scratch / "xdg-data").string(),
                                 "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" && name != "SDL_VIDEODRIVER" &&
            name != "SDL_AUDIODRIVER")
            env.push_back(entry);
    }
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    const fs::path outPath = scratch / ("stdout" + tag + ".txt");
    const fs::path errPath = scratch / ("stderr" + tag + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    int input[2] = {-1, -1};
    if (standardInput) {
        if (pipe2(input, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return {};
        }
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (standardInput) {
        ::close(input[0]);
        // A child that stops reading early (a refusal) closes the pipe: the rest is not sent.
        std::signal(SIGPIPE, SIG_IGN);
        size_t sent = 0;
        while (rc == 0 && sent < standardInput->size()) {
            const ssize_t n =
                ::write(input[1], standardInput->data() + sent, standardInput->size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(input[1]);
    }
    Run run;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << cargv[0] << ": " << std::strerror(rc);
        return run;
    }
    const test_support::ChildExit exit = test_support::WaitForChild(pid, limit, whileRunning);
    if (!exit.finished) ADD_FAILURE() << "pelmora did not finish in time";
    if (exit.status >= 0) run.exitCode = exit.status;
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);) {
        rapidjson::Document doc;
        doc.Parse(l.c_str());
        if (!doc.HasParseError()) run.lines.push_back(std::move(doc));
    }
    return run;
}

}  // namespace pelmora_process
