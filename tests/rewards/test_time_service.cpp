// The clock service against real time services: pelmora-timed on a free loopback port, and
// services that are down, hang past the timeouts, send 10 MB or send garbage. Frames keep
// coming while a request is out, nothing is given without a good answer, and the log says why.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "engine/base/main_thread_queue.h"
#include "tests/rewards/clock_test_fixture.h"
#include "tests/support/timed_process.h"

namespace {

using namespace std::chrono_literals;
using clock_test::ClockTest;
using clock_test::Items;

class TimeService : public ClockTest {
protected:
    // Sends the time request to `base` and runs frames until its answer has been handled.
    // Returns the frames that ran while the request was out.
    int askAndWait(const std::string& base, std::chrono::milliseconds connect = 2000ms,
                   std::chrono::milliseconds total = 4000ms) {
        eng::AppConfig::getInstance().setString(eng::AppConfig::kTimeService, base);
        EXPECT_TRUE(CGameTime::hasTimeService());
        eng::HttpClient::getInstance()->setTimeouts(connect, total);
        clock()->getLocalTime(true);
        int pendingFrames = 0;
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (eng::MainThreadQueue::getInstance().jobsInFlight() > 0 &&
               std::chrono::steady_clock::now() < limit) {
            frame();
            ++pendingFrames;
            std::this_thread::sleep_for(1ms);
        }
        frame();  // the completion runs at the start of this frame
        return pendingFrames;
    }
};

// --- pelmora-timed ---

TEST_F(TimeService, RealServiceSetsTheClockAndItsDaysDriveTheCycle) {
    // Whole days of 86400 s: the offsets below step exactly one calendar day.
    setenv("TZ", "UTC", 1);
    tzset();
    test_support::TimedProcess today(PELMORA_TIMED_EXECUTABLE, {});
    ASSERT_GT(today.port(), 0) << today.log();

    const long before = std::time(nullptr);
    testing::internal::CaptureStderr();
    askAndWait(today.url() + "/");  // a trailing slash makes no "//time.php"
    const std::string log = testing::internal::GetCapturedStderr();
    const long after = std::time(nullptr);
    EXPECT_GE(clock()->getNowTime(), before) << log;
    EXPECT_LE(clock()->getNowTime(), after) << log;
    EXPECT_NE(log.find("HTTP Status: 200, tag = getTime"), std::string::npos) << log;
    EXPECT_NE(today.log().find("GET /time.php -> 200"), std::string::npos) << today.log();

    clock()->getSignGift();
    EXPECT_TRUE(clock()->getSign());
    EXPECT_EQ(stored(CGameTime::kSignDayKey), 1);
    EXPECT_EQ(stored(CGameTime::kPlayerTimeKey), CGameTime::sameDayTime(clock()->getNowTime(), 0));
    EXPECT_EQ(items(), (Items{1, 0, 0, 0, 0, 0}));
    clock()->getSignGift();
    EXPECT_FALSE(clock()->getSign());

    test_support::TimedProcess tomorrow(PELMORA_TIMED_EXECUTABLE, {"--offset", "86400"});
    askAndWait(tomorrow.url());
    clock()->getSignGift();
    EXPECT_TRUE(clock()->getSign());
    EXPECT_EQ(stored(CGameTime::kSignDayKey), 2);
    EXPECT_EQ(items(), (Items{1, 1, 0, 0, 0, 0}));

    test_support::TimedProcess later(PELMORA_TIMED_EXECUTABLE, {"--offset", "259200"});
    askAndWait(later.url());
    clock()->getSignGift();
    EXPECT_EQ(stored(CGameTime::kSignDayKey), 1) << "a day was missed: the cycle starts again";
    EXPECT_EQ(items(), (Items{2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(clock()->getRequestCount(), 3);
}

// --- Services that fail ---

class BadServices : public TimeService {
protected:
    static void SetUpTestSuite() {
        s_server = new httplib::Server();
        s_server->Get("/hang/time.php", [](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 1000 && !s_release; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("1700000000", "text/plain");
        });
        s_server->Get("/big/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10 << 20, '7'), "text/plain");
        });
        s_server->Get("/big-chunked/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= (10u << 20)) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const std::string chunk(64 << 10, '7');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        s_server->Get("/garbage/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
        });
        s_server->Get("/error/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("1700000000", "text/plain");
        });
        s_port = s_server->bind_to_any_port("127.0.0.1");
        s_thread = new std::thread([] { s_server->listen_after_bind(); });
        for (int i = 0; i < 500 && !s_server->is_running(); ++i) std::this_thread::sleep_for(2ms);
    }
    static void TearDownTestSuite() {
        s_release = true;
        s_server->stop();
        s_thread->join();
        delete s_thread;
        delete s_server;
    }
    void SetUp() override {
        TimeService::SetUp();
        ASSERT_GT(s_port, 0);
        s_release = false;
    }
    void TearDown() override {
        s_release = true;
        eng::MainThreadQueue::getInstance().waitIdle();
        frame();
        TimeService::TearDown();
    }
    static std::string base(const char* path) {
        return "http://127.0.0.1:" + std::to_string(s_port) + path;
    }
    // A port that was just free, with nobody listening.
    static std::string downService() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }

    static inline httplib::Server* s_server = nullptr;
    static inline std::thread* s_thread = nullptr;
    static inline int s_port = 0;
    static inline std::atomic<bool> s_release{false};
};

struct BadCase {
    const char* name;
    const char* path;   // "" for a service that is down
    const char* error;  // part of the log
    bool slow;          // the answer takes longer than the timeouts
};

class BadService : public BadServices, public testing::WithParamInterface<BadCase> {};

TEST_P(BadService, GivesNothingAndTheFramesKeepComing) {
    const BadCase& c = GetParam();
    testing::internal::CaptureStderr();
    const int pendingFrames = askAndWait(*c.path ? base(c.path) : downService(), 300ms, 700ms);
    clock()->getSignGift();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(clock()->getNowTime(), 0) << log;
    EXPECT_FALSE(clock()->getSign());
    EXPECT_EQ(stored(CGameTime::kPlayerTimeKey), 0);
    EXPECT_EQ(stored(CGameTime::kSignDayKey), 0);
    EXPECT_EQ(items(), (Items{0, 0, 0, 0, 0, 0}));
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    EXPECT_NE(log.find("Sign to Defeat!"), std::string::npos) << log;
    // The clock still knows nothing a while later: no timer counts an unknown time up to a
    // reward.
    frame(120);
    clock()->getSignGift();
    EXPECT_FALSE(clock()->getSign());
    if (c.slow) {
        EXPECT_GT(pendingFrames, 10) << "the main thread waited for the answer";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Services, BadService,
    testing::Values(BadCase{"Down", "", "error buffer:Failed to connect", false},
                    BadCase{"HangsPastTheTimeouts", "/hang", "imed out", true},
                    BadCase{"TenMegabytes", "/big", "response body over 65536 bytes", false},
                    BadCase{"TenMegabytesChunked", "/big-chunked", "response body over 65536 bytes",
                            false},
                    BadCase{"Garbage", "/garbage", "answer is not a time", false},
                    BadCase{"ErrorStatus", "/error", "error buffer:HTTP status 503", false}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// Quitting while the answer is still out does not wait for it: the request is cancelled, its
// completion still comes once and changes nothing.
TEST_F(BadServices, QuittingCancelsAPendingRequest) {
    eng::DeviceClock::pin(1700000000);
    clock()->getLocalTime(false);
    eng::AppConfig::getInstance().setString(eng::AppConfig::kTimeService, base("/hang"));
    eng::HttpClient::getInstance()->setTimeouts(60000ms, 60000ms);
    clock()->getLocalTime(true);
    frame(5);
    EXPECT_EQ(eng::MainThreadQueue::getInstance().jobsInFlight(), 1u);

    eng::HttpClient::cancelAll();
    eng::MainThreadQueue::getInstance().waitIdle();
    EXPECT_FALSE(s_release) << "the exit waited for the service";
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("error buffer:cancelled"), std::string::npos) << log;
    EXPECT_EQ(clock()->getNowTime(), 1700000000);
}

// An answer that comes back after its clock was forgotten is dropped: it must not set the clock
// made since, which has a time of its own.
TEST_F(BadServices, AnAnswerForAForgottenClockLeavesTheNextClockAlone) {
    eng::AppConfig::getInstance().setString(eng::AppConfig::kTimeService, base("/hang"));
    eng::HttpClient::getInstance()->setTimeouts(60000ms, 60000ms);
    clock()->getLocalTime(true);
    frame(5);
    ASSERT_EQ(eng::MainThreadQueue::getInstance().jobsInFlight(), 1u);

    CGameTime::ResetInstance();
    eng::DeviceClock::pin(1600000000);
    clock()->getLocalTime(false);
    s_release = true;  // the service answers 1700000000 now
    eng::MainThreadQueue::getInstance().waitIdle();
    frame();
    EXPECT_EQ(clock()->getNowTime(), 1600000000);
    EXPECT_EQ(clock()->getRequestCount(), 0);
}

}  // namespace
