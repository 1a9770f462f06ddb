// Waiting for a child process with a deadline, so that a hang fails the test instead of holding
// CTest.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

struct ChildExit {
    bool finished = false;  // it ended before the deadline (else it was killed)
    int status = -1;        // its exit status; -1 when killed or ended by a signal
};

// Waits until `pid` ends or `limit` has passed, then kills it. `whileRunning`, when given, is
// called with the pid at every look (every 5 ms) while the child runs.
inline ChildExit WaitForChild(pid_t pid, std::chrono::steady_clock::duration limit,
                              const std::function<void(pid_t)>& whileRunning = {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ChildExit exit;
    int status = 0;
    exit.finished = true;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            exit.finished = false;
            return exit;
        }
        if (whileRunning) whileRunning(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) exit.status = WEXITSTATUS(status);
    return exit;
}

}  // namespace test_support
