// pelmora-timed against hostile clients on the loopback address: bodies too big to take, requests
// that never end, crowds of idle and trickling connections beside a player's GET, a stop signal
// with all of them open, and bytes meant to forge or garble the log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/timed_process.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A generous bound for what should take milliseconds, so a loaded machine does not fail the test.
constexpr auto kPromptly = 1000ms;

// --- Raw loopback clients ---

class Socket {
public:
    explicit Socket(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Reads until the server closes (true) or `limit` passes (false); what came is in *got.
    bool readUntilClosed(std::chrono::milliseconds limit, std::string* got) {
        const auto until = SteadyClock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;  // closed, or reset after a refusal
            got->append(buffer, static_cast<size_t>(n));
        }
    }

    // Reads until `text` has come (true), the server closes or `limit` passes.
    bool readUntil(const std::string& text, std::chrono::milliseconds limit, std::string* got) {
        const auto until = SteadyClock::now() + limit;
        while (got->find(text) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            got->append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

private:
    int m_fd = -1;
};

// One GET /time.php as the game sends it, on a new connection; the time to its whole answer.
SteadyClock::duration timedGet(int port, std::string* answer) {
    const auto start = SteadyClock::now();
    Socket client(port);
    if (!client.connected() ||
        !client.send("GET /time.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
        return SteadyClock::duration::max();
    client.readUntilClosed(10s, answer);
    return SteadyClock::now() - start;
}

long long ms(SteadyClock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::vector<Socket> openMany(int port, int count) {
    std::vector<Socket> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.emplace_back(port);
        EXPECT_TRUE(sockets.back().connected()) << "connection " << i;
    }
    return sockets;
}

class TimedAbuse : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(m_timed.port(), 0) << m_timed.log(); }
    int port() const { return m_timed.port(); }

    test_support::TimedProcess m_timed{PELMORA_TIMED_EXECUTABLE, {}};
};

// --- Too big ---

// Refused from the headers alone: the 400 MB body is never sent, yet the answer comes.
TEST_F(TimedAbuse, RefusesWhatIsTooBigFromItsHeaders) {
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    const Case cases[] = {
        {"body of 400 MB by length",
         "POST /time.php HTTP/1.1\r\nHost: x\r\nContent-Length: 400000000\r\n\r\n", "413"},
        {"chunk of 4 KiB and one byte",
         "POST /time.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1001\r\n", "413"},
        {"headers past 8 KiB", "GET /time.php HTTP/1.1\r\nX: " + std::string(9000, 'a'), "431"},
        {"not a request", "BLAH\r\n\r\n", "400"},
    };
    for (const Case& c : cases) {
        Socket client(port());
        ASSERT_TRUE(client.send(c.request)) << c.name;
        std::string answer;
        EXPECT_TRUE(client.readUntilClosed(10s, &answer)) << c.name << ": still open";
        EXPECT_EQ(answer.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u)
            << c.name << ": " << answer;
    }
    EXPECT_EQ(m_timed.stop(), 0);
    EXPECT_NE(m_timed.log().find("refused 413 (body over 4096 bytes): POST /time.php "
                                 "HTTP/1.1\\x0d\\x0aHost: x"),
              std::string::npos)
        << m_timed.log();
}

// A client that sends its 400 MB body regardless finds the connection gone long before the end:
// the service drops a little of it to let the answer through, then closes.
TEST_F(TimedAbuse, ABodySentRegardlessIsNotRead) {
    Socket client(port());
    const timeval sendLimit{10, 0};
    setsockopt(client.fd(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    ASSERT_TRUE(client.send("POST /time.php HTTP/1.1\r\nContent-Length: 400000000\r\n\r\n"));
    const std::string chunk(64 * 1024, 'b');
    long long sent = 0;
    while (sent < 400'000'000LL) {
        const ssize_t n = ::send(client.fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += n;
    }
    EXPECT_LT(sent, 64LL * 1024 * 1024) << "the service went on taking the body";
    std::string answer;
    timedGet(port(), &answer);
    EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
}

// --- On one connection ---

// Keep-alive requests stay apart: HEAD has the headers of GET and no text, a body of the largest
// size and a chunked one are taken whole, and the GET after them is read as a request.
TEST_F(TimedAbuse, KeepsRequestsApartOnOneConnection) {
    Socket client(port());
    ASSERT_TRUE(
        client.send("HEAD /time.php HTTP/1.1\r\nHost: x\r\n\r\n"
                    "POST /time.php HTTP/1.1\r\nContent-Length: 4096\r\n\r\n" +
                    std::string(4096, 'b') +
                    "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
                    "HEAD /nope HTTP/1.1\r\n\r\n"
                    "GET /time.php HTTP/1.1\r\nConnection: close\r\n\r\n"));
    std::string answers;
    ASSERT_TRUE(client.readUntilClosed(10s, &answers));
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\n";
    const std::string notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    ASSERT_EQ(answers.rfind(head + notFound + notFound + notFound +
                                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                "Content-Length: 10\r\nConnection: close\r\n\r\n",
                            0),
              0u)
        << answers;
    const std::string time = answers.substr(answers.rfind("\r\n\r\n") + 4);
    EXPECT_EQ(time.size(), 10u);
    EXPECT_EQ(time.find_first_not_of("0123456789"), std::string::npos) << time;
}

// A client that waits for "100 Continue" before its body gets it, then its answer.
TEST_F(TimedAbuse, TellsAWaitingClientToGoOn) {
    Socket client(port());
    ASSERT_TRUE(
        client.send("POST /time.php HTTP/1.1\r\nExpect: 100-continue\r\n"
                    "Content-Length: 3\r\n\r\n"));
    std::string answer;
    ASSERT_TRUE(client.readUntil("HTTP/1.1 100 Continue\r\n\r\n", 10s, &answer)) << answer;
    ASSERT_TRUE(client.send("abc"));
    ASSERT_TRUE(client.readUntil("HTTP/1.1 404 ", 10s, &answer)) << answer;
}

// --- Slow ---

// The whole request, body included, must come within 2 s of the connection opening or of the
// last answer; the clock does not start again with every byte.
TEST_F(TimedAbuse, ClosesAConnectionThatDoesNotSendItsRequestInTime) {
    struct Case {
        const char* name;
        std::string opening;
        std::string trickled;  // one byte every 50 ms after the opening
        const char* logged;    // what the log quotes of it, escaped; null: nothing
    };
    const Case cases[] = {
        {"headers trickled", "GET /time.php HTTP/1.1\r\n", std::string(200, 'x'),
         "no whole request within 2000 ms: GET /time.php HTTP/1.1\\x0d\\x0axxx"},
        {"body trickled", "POST /time.php HTTP/1.1\r\nContent-Length: 100\r\n\r\n",
         std::string(100, 'b'), "no whole request within 2000 ms: POST /time.php"},
        {"quiet after its answer", "GET /time.php HTTP/1.1\r\n\r\n", "", nullptr},
    };
    for (const Case& c : cases) {
        const auto start = SteadyClock::now();
        Socket client(port());
        ASSERT_TRUE(client.send(c.opening)) << c.name;
        std::atomic<bool> done{false};
        std::thread trickle([&] {
            for (const char byte : c.trickled) {
                if (done.load() || !client.send(std::string_view(&byte, 1))) return;
                std::this_thread::sleep_for(50ms);
            }
        });
        std::string answer;
        const bool closed = client.readUntilClosed(10s, &answer);
        const auto took = SteadyClock::now() - start;
        done = true;
        trickle.join();
        EXPECT_TRUE(closed) << c.name;
        EXPECT_GE(took, 2000ms) << c.name;
        if (c.logged) {
            EXPECT_NE(answer.find("HTTP/1.1 408 "), std::string::npos) << answer;
        } else {
            EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        }
        std::printf("[ figure ] %s: closed after %lld ms\n", c.name, ms(took));
    }
    EXPECT_EQ(m_timed.stop(), 0);
    for (const Case& c : cases) {
        if (c.logged) {
            EXPECT_NE(m_timed.log().find(c.logged), std::string::npos) << m_timed.log();
        }
    }
}

// A crowd of 200 connections that send nothing, or trickle headers, costs a player's GET
// nothing it could notice (the bound here is generous; the figure is printed).
class TimedCrowd : public TimedAbuse, public testing::WithParamInterface<bool> {};

TEST_P(TimedCrowd, APlayerGetsThroughACrowd) {
    const bool trickling = GetParam();
    std::vector<Socket> crowd = openMany(port(), 200);
    std::atomic<bool> done{false};
    std::thread trickle;
    if (trickling) {
        for (Socket& s : crowd) s.send("GET /time.php HTTP/1.1\r\n");
        trickle = std::thread([&] {
            while (!done.load()) {
                for (Socket& s : crowd) s.send("x");
                std::this_thread::sleep_for(20ms);
            }
        });
    }
    SteadyClock::duration slowest{};
    for (int i = 0; i < 5; ++i) {
        std::string answer;
        slowest = std::max(slowest, timedGet(port(), &answer));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    }
    done = true;
    if (trickle.joinable()) trickle.join();
    EXPECT_LT(slowest, kPromptly);
    std::printf("[ figure ] slowest of 5 GETs beside 200 %s connections: %lld ms\n",
                trickling ? "trickling" : "idle", ms(slowest));
}

INSTANTIATE_TEST_SUITE_P(Crowds, TimedCrowd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Trickling" : "Idle");
                         });

// --- Stopping ---

TEST_F(TimedAbuse, StopsOnSigtermWhateverIsConnected) {
    std::vector<Socket> idle = openMany(port(), 200);
    std::vector<Socket> halfHeaders = openMany(port(), 20);
    for (Socket& s : halfHeaders) s.send("GET /time.php HTTP/1.1\r\nHost");
    Socket halfBody(port());
    halfBody.send("POST /time.php HTTP/1.1\r\nContent-Length: 4000\r\n\r\nabc");
    // Asks and never reads. (Few enough that their log lines fit the pipe this test reads
    // only at the end: a service whose log is not read stalls at its next line.)
    Socket deaf(port());
    std::string pipelined;
    for (int i = 0; i < 300; ++i) pipelined += "GET /time.php HTTP/1.1\r\n\r\n";
    deaf.send(pipelined);
    std::string answer;
    timedGet(port(), &answer);  // every one of them has been taken in by now

    const auto start = SteadyClock::now();
    EXPECT_EQ(m_timed.stop(SIGTERM), 0);
    const auto took = SteadyClock::now() - start;
    EXPECT_LT(took, 5s);
    EXPECT_NE(m_timed.log().find("pelmora-timed: stopped"), std::string::npos) << m_timed.log();
    std::printf("[ figure ] SIGTERM to exit with 223 connections open: %lld ms\n", ms(took));
}

// --- The log ---

// Whatever a client sends, the log gets one line per event with every control byte escaped:
// a decoded %0a forges no line, %00 cuts nothing, escape codes never reach a terminal, and what
// an unparseable request sent is quoted, cut to a bounded length.
TEST_F(TimedAbuse, LogsClientBytesEscapedAndBounded) {
    const std::string requests[] = {
        "GET /a%0aFAKE%00tail%1b[2J%7f HTTP/1.1\r\nConnection: close\r\n\r\n",
        "GET /x HTTP/1.1\r\nX\x01: y\r\n\r\n",
        std::string("GE\0T / HTTP/1.1\r\n\r\n", 19),
        "GET / HTTP/1.1\r\nX: " + std::string(20000, '\x1b'),
    };
    for (const std::string& request : requests) {
        Socket client(port());
        client.send(request);
        std::string answer;
        EXPECT_TRUE(client.readUntilClosed(10s, &answer));
    }
    Socket(port()).send("GET /half\x1b");  // and gone
    std::string answer;
    timedGet(port(), &answer);
    ASSERT_EQ(m_timed.stop(), 0);
    const std::string& log = m_timed.log();
    for (const char* expected : {
             "GET /a\\x0aFAKE\\x00tail\\x1b[2J\\x7f -> 404",
             "refused 400 (bad header line): GET /x HTTP/1.1\\x0d\\x0aX\\x01: y\\x0d\\x0a",
             "refused 400 (bad method): GE\\x00T / HTTP/1.1",
             "refused 431 (headers over 8192 bytes): GET / HTTP/1.1\\x0d\\x0aX: \\x1b\\x1b",
             "closed in the middle of a request: GET /half\\x1b\n",
         })
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    size_t longest = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(log[i]);
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << "raw byte " << int(c) << " in\n"
                                                           << log;
        if (c == '\n') {
            EXPECT_NE(log.compare(i + 1, 4, "FAKE"), 0) << "forged line in\n" << log;
            longest = std::max(longest, i - lineStart);
            lineStart = i + 1;
        }
    }
    EXPECT_LT(longest, 2048u);
}

// --- Flags ---

// A port that is not plain digits stops the executable with status 2 and says why.
TEST(TimedFlags, APortOfAnythingButDigitsIsRefused) {
    for (const char* port : {"' 80'", "'80x'", "'+80'", "''"}) {
        const std::string command =
            std::string(PELMORA_TIMED_EXECUTABLE) + " --port " + port + " 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string said;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, out)) said += buffer;
        const int status = pclose(out);
        ASSERT_TRUE(WIFEXITED(status)) << port;
        EXPECT_EQ(WEXITSTATUS(status), 2) << port << ": " << said;
        EXPECT_NE(said.find("is not a port (digits only, 0 to 65535)"), std::string::npos) << said;
    }
}

}  // namespace
