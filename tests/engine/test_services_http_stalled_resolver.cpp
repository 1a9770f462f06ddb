// HttpClient when the name server takes every query and never answers: the lookup counts inside
// the request's limits, and neither a cancel nor the end of the process waits for it.
//
// Each case runs in a child process with a private mount and network namespace (unshare, as a
// user namespace's root where the machine does not let us be root), whose /etc/resolv.conf names
// a silent UDP socket on 127.0.0.1:53 and lets the C library wait 30 s per try, 5 tries, so a
// blocked lookup would hold anyone who waits for it for minutes. Where the machine allows no such
// namespaces, the cases are skipped with the reason. The child reports over a pipe; the parent
// gives it a deadline far below the resolver's own, so a hang fails the case instead of holding
// CTest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/main_thread_queue.h"
#include "engine/base/ref.h"
#include "engine/net/http_client.h"
#include "tests/support/child_exit.h"

namespace {

using namespace std::chrono_literals;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::MainThreadQueue;

// No /etc/hosts names it, so the lookup has to ask the name server.
constexpr const char* kStalledUrl = "http://time.pelmora-stalled.example/time.php";
// The resolver alone would hold a lookup 150 s; a child that is not done by then has waited.
constexpr auto kDeadline = 30s;
constexpr int kSkipped = 77;

bool writeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Makes this process's name server a silent socket; returns "" or why it cannot be done.
// `silent` receives the socket, bound to 127.0.0.1:53, never read.
std::string stallTheResolver(int* silent) {
    if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
        // Not root: become the root of a user namespace of our own first.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0)
            return errnoText("unshare of a user, mount and network namespace");
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return errnoText("writing the user namespace's id maps");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return errnoText("making the mounts private");
    char dir[] = "/tmp/pelmora-stalled-XXXXXX";
    if (!mkdtemp(dir)) return errnoText("mkdtemp");
    const std::string conf = std::string(dir) + "/resolv.conf";
    const bool written = writeFile(conf, "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n");
    // The bind mount keeps the file's contents reachable after it is unlinked.
    const bool mounted =
        written && mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    const std::string mountError = errnoText("bind-mounting /etc/resolv.conf");
    unlink(conf.c_str());
    rmdir(dir);
    if (!written) return "cannot write " + conf;
    if (!mounted) return mountError;

    // A new network namespace starts with its loopback down.
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    if (control < 0 || ioctl(control, SIOCGIFFLAGS, &loopback) != 0) return errnoText("lo flags");
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
    if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) return errnoText("bringing lo up");
    close(control);

    *silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (*silent < 0 || bind(*silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return errnoText("binding 127.0.0.1:53");
    // A proxy would be looked up instead of the host.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    return "";
}

// True once a query has reached the silent name server (waits up to `wait`).
bool queryArrived(int silent, std::chrono::milliseconds wait) {
    pollfd ready{silent, POLLIN, 0};
    return poll(&ready, 1, static_cast<int>(wait.count())) == 1;
}

struct ChildOutcome {
    std::string skipped;    // why the case could not run here; "" when it ran
    bool finished = false;  // ended before the deadline
    int status = -1;        // exit status when it finished
    std::string report;     // what the child wrote
};

// Runs `body` in a child whose name server never answers; `body` writes its report to the
// descriptor it is given and its return value is the exit status (or it exits on its own).
ChildOutcome runWithStalledResolver(const std::function<int(int silent, FILE* report)>& body) {
    ChildOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        FILE* report = fdopen(fds[1], "w");
        std::setvbuf(report, nullptr, _IONBF, 0);
        int silent = -1;
        const std::string unavailable = stallTheResolver(&silent);
        if (!unavailable.empty()) {
            std::fputs(unavailable.c_str(), report);
            _exit(kSkipped);
        }
        std::exit(body(silent, report));
    }
    close(fds[1]);
    const test_support::ChildExit exit = test_support::WaitForChild(pid, kDeadline);
    outcome.finished = exit.finished;
    char buffer[4096];
    ssize_t bytes;
    while ((bytes = read(fds[0], buffer, sizeof buffer)) > 0) outcome.report.append(buffer, bytes);
    close(fds[0]);
    outcome.status = exit.status;
    if (outcome.finished && outcome.status == kSkipped) outcome.skipped = outcome.report;
    return outcome;
}

// Sends a GET to the stalled host; its callback writes an "answer succeed=B error=TEXT" line.
void sendStalled(FILE* report) {
    HttpRequest* request = HttpRequest::create();
    request->setUrl(kStalledUrl);
    request->setResponseCallback([report](HttpResponse* response) {
        std::fprintf(report, "answer succeed=%d error=%s\n", response->isSucceed() ? 1 : 0,
                     response->getErrorBuffer().c_str());
    });
    HttpClient::getInstance()->send(request);
    eng::AutoreleasePool::getInstance().clear();
}

void finish() {
    MainThreadQueue::getInstance().waitIdle();
    MainThreadQueue::getInstance().drain();
}

TEST(HttpStalledResolver, ALookupThatNeverAnswersFailsWithinTheRequestsLimits) {
    const ChildOutcome child = runWithStalledResolver([](int silent, FILE* report) {
        HttpClient::getInstance()->setTimeouts(300ms, 600ms);
        sendStalled(report);
        finish();
        // The lookup really went to the silent server (and so is still blocked there).
        std::fprintf(report, "asked=%d\n", queryArrived(silent, 0ms) ? 1 : 0);
        // Quick exit: the case is about the answer, the exit has its own cases.
        std::fflush(report);
        _exit(0);
        return 0;
    });
    if (!child.skipped.empty()) GTEST_SKIP() << "no private namespaces here: " << child.skipped;
    ASSERT_TRUE(child.finished) << "the answer waited for the lookup; got: " << child.report;
    EXPECT_EQ(child.status, 0) << child.report;
    EXPECT_NE(child.report.find("asked=1"), std::string::npos) << child.report;
    EXPECT_NE(child.report.find("answer succeed=0 error="), std::string::npos) << child.report;
    EXPECT_NE(child.report.find("timed out"), std::string::npos) << child.report;
}

// However the game ends with a lookup still blocked (cancelling its requests first as quitting
// does, or simply leaving), the process ends without waiting for the resolver.
struct QuitCase {
    const char* name;
    bool cancelFirst;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpStalledResolverQuit : public testing::TestWithParam<QuitCase> {};

TEST_P(HttpStalledResolverQuit, TheProcessEndsWithoutWaitingForTheLookup) {
    const bool cancelFirst = GetParam().cancelFirst;
    const ChildOutcome child = runWithStalledResolver([cancelFirst](int silent, FILE* report) {
        HttpClient::getInstance()->setTimeouts(60000ms, 60000ms);
        sendStalled(report);
        sendStalled(report);
        std::fprintf(report, "asked=%d\n", queryArrived(silent, 10000ms) ? 1 : 0);
        if (cancelFirst) {
            HttpClient::cancelAll();
            finish();
        }
        std::fputs("exiting\n", report);
        return 5;  // through std::exit: static destructors end the workers
    });
    if (!child.skipped.empty()) GTEST_SKIP() << "no private namespaces here: " << child.skipped;
    ASSERT_TRUE(child.finished) << "the exit waited for the lookup; got: " << child.report;
    EXPECT_EQ(child.status, 5) << child.report;
    EXPECT_NE(child.report.find("asked=1"), std::string::npos) << child.report;
    EXPECT_NE(child.report.find("exiting"), std::string::npos) << child.report;
    if (cancelFirst) {
        size_t cancelled = 0;
        for (size_t at = 0; (at = child.report.find("error=cancelled\n", at)) != std::string::npos;
             ++at)
            ++cancelled;
        EXPECT_EQ(cancelled, 2u) << child.report;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, HttpStalledResolverQuit,
                         testing::Values(QuitCase{"CancelThenExit", true},
                                         QuitCase{"ExitWithTheRequestsOut", false}),
                         [](const testing::TestParamInfo<QuitCase>& info) {
                             return info.param.name;
                         });

}  // namespace
