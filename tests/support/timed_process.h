// The real pelmora-timed run as a child process on a free loopback port (--port 0): the port is
// read from its "listening on" line, its stderr is kept, and stop() sends a signal and waits for
// it to end, with a deadline so that a hang fails the test instead of holding CTest.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_exit.h"

extern char** environ;

namespace test_support {

class TimedProcess {
public:
    static constexpr std::chrono::seconds kDeadline{30};

    // Starts `executable` with `args` plus "--port 0"; port() is 0 when it did not come up.
    TimedProcess(const std::string& executable, std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> argv{executable};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back("--port");
        argv.push_back("0");
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        // The stop signals as a terminal would deliver them, even when the test runner was
        // started with them ignored (a background job).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        const int spawned =
            posix_spawn(&m_pid, executable.c_str(), &actions, &attributes, cargv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_err = fds[0];
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << executable;
            m_pid = -1;
            return;
        }
        // "pelmora-timed: listening on 127.0.0.1:PORT (offset N s)"
        const std::string marker = "listening on ";
        readUntil([&] {
            return m_log.find(marker) != std::string::npos &&
                   m_log.find(" (offset", m_log.find(marker)) != std::string::npos;
        });
        const size_t at = m_log.find(marker);
        if (at == std::string::npos) {
            ADD_FAILURE() << "pelmora-timed did not come up: " << m_log;
            return;
        }
        const size_t colon = m_log.rfind(':', m_log.find(" (offset", at));
        m_port = std::stoi(m_log.substr(colon + 1));
    }
    ~TimedProcess() {
        if (m_pid > 0) stop(SIGKILL);
        if (m_err >= 0) close(m_err);
    }
    TimedProcess(const TimedProcess&) = delete;
    TimedProcess& operator=(const TimedProcess&) = delete;

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Sends `signal` and waits for the end; the exit status, or -1 when killed or hung.
    int stop(int signal = SIGTERM) {
        if (m_pid <= 0) return -1;
        kill(m_pid, signal);
        const ChildExit exit = WaitForChild(m_pid, kDeadline);
        m_pid = -1;
        if (!exit.finished) return -1;
        readUntil([] { return false; });  // what it wrote last, up to the end of the pipe
        return exit.status;
    }

    // Everything it wrote on stderr so far (reads what is waiting first).
    const std::string& log() {
        readAvailable(0);
        return m_log;
    }

private:
    template <class Done>
    void readUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        while (!done() && std::chrono::steady_clock::now() < until)
            if (!readAvailable(100)) break;
    }
    // False at the end of the pipe.
    bool readAvailable(int waitMs) {
        pollfd p{m_err, POLLIN, 0};
        while (poll(&p, 1, waitMs) > 0) {
            char buffer[4096];
            const ssize_t n = read(m_err, buffer, sizeof buffer);
            if (n <= 0) return false;
            m_log.append(buffer, size_t(n));
            waitMs = 0;
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_err = -1;
    int m_port = 0;
    std::string m_log;
};

}  // namespace test_support
