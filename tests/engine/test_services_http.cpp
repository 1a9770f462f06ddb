// HttpClient against a real HTTP server on 127.0.0.1: answers, failures, limits, and the
// completion that comes back exactly once on the main thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/main_thread_queue.h"
#include "engine/base/ref.h"
#include "engine/net/http_client.h"

namespace {

using namespace std::chrono_literals;
using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;
using eng::MainThreadQueue;

// What one callback saw.
struct Outcome {
    int calls = 0;
    bool onMainThread = false;
    bool succeed = false;
    int code = -1;
    std::string body;
    std::string error;
    std::string tag;
};

class HttpClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("no_proxy", "127.0.0.1", 1);  // the test server is never behind a proxy
        s_server = new httplib::Server();
        httplib::Server& server = *s_server;
        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server.Get("/time.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("1700000000", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpClient::kMaxBodyBytes, 'x'), "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(HttpClient::kMaxBodyBytes + 1, 'x'), "text/plain");
        });
        // No length announced: the limit has to be enforced while the body arrives.
        server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 200000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(10000, 'y');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Announces 1000 bytes, sends 10 and hangs up.
        server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         return sink.write("0123456789", 10);
                                     });
        });
        server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int left = std::stoi(req.matches[1]);
            if (left == 0) {
                res.set_content("landed", "text/plain");
            } else {
                res.set_redirect("/hop/" + std::to_string(left - 1));
            }
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            s_slowEntered = true;
            ++s_slowCount;
            for (int i = 0; i < 300 && !s_releaseSlow; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server.Get("/pause", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            res.set_content("paused", "text/plain");
        });
        s_port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(s_port, 0);
        s_thread = new std::thread([] { s_server->listen_after_bind(); });
        for (int i = 0; i < 500 && !s_server->is_running(); ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(s_server->is_running());
    }

    static void TearDownTestSuite() {
        s_releaseSlow = true;
        s_server->stop();
        s_thread->join();
        delete s_thread;
        s_thread = nullptr;
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        s_releaseSlow = false;
        s_slowEntered = false;
        s_slowCount = 0;
        m_mainThread = std::this_thread::get_id();
    }

    void TearDown() override {
        s_releaseSlow = true;
        finish();
        HttpClient::destroyInstance();
    }

    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(s_port) + path;
    }

    // Sends a GET whose callback records into `outcome`.
    void send(const std::string& target, Outcome* outcome, const std::string& tag = "t") {
        HttpRequest* request = HttpRequest::create();
        request->setUrl(target);
        request->setTag(tag);
        request->setRequestType(HttpRequest::Type::Get);
        request->setResponseCallback([this, outcome](HttpResponse* response) {
            ++outcome->calls;
            outcome->onMainThread = std::this_thread::get_id() == m_mainThread;
            outcome->succeed = response->isSucceed();
            outcome->code = response->getResponseCode();
            outcome->body = response->getResponseData();
            outcome->error = response->getErrorBuffer();
            outcome->tag = response->getHttpRequest()->getTag();
        });
        HttpClient::getInstance()->send(request);
    }

    // Waits for the workers, then runs their completions here, as a frame would.
    static void finish() {
        MainThreadQueue::getInstance().waitIdle();
        MainThreadQueue::getInstance().drain();
        eng::AutoreleasePool::getInstance().clear();
    }

    static inline httplib::Server* s_server = nullptr;
    // On the heap: a process that exits inside a test never joins it.
    static inline std::thread* s_thread = nullptr;
    static inline int s_port = 0;
    static inline std::atomic<bool> s_releaseSlow{false};
    static inline std::atomic<bool> s_slowEntered{false};
    static inline std::atomic<int> s_slowCount{0};  // slow exchanges the server is holding
    std::thread::id m_mainThread;
};

struct Exchange {
    const char* path;
    bool succeed;
    int code;
    std::string body;
    const char* error;  // part of the error text; "" for none
};
void PrintTo(const Exchange& e, std::ostream* os) {
    *os << "GET " << e.path;
}

class HttpClientExchanges : public HttpClientTest, public testing::WithParamInterface<Exchange> {};

TEST_P(HttpClientExchanges, EndAsExpected) {
    const Exchange& e = GetParam();
    Outcome outcome;
    send(url(e.path), &outcome);
    finish();
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.succeed, e.succeed);
    EXPECT_EQ(outcome.code, e.code);
    EXPECT_EQ(outcome.body, e.body);
    if (*e.error) {
        EXPECT_NE(outcome.error.find(e.error), std::string::npos) << outcome.error;
    } else {
        EXPECT_EQ(outcome.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientExchanges,
    testing::Values(Exchange{"/time.php", true, 200, "1700000000", ""},
                    Exchange{"/missing", false, 404, "nope", "HTTP status 404"},
                    Exchange{"/exact", true, 200, std::string(65536, 'x'), ""},
                    Exchange{"/big", false, 200, "", "response body over 65536 bytes"},
                    Exchange{"/big-chunked", false, 200, "", "response body over 65536 bytes"},
                    Exchange{"/hop/3", true, 200, "landed", ""},
                    Exchange{"/hop/4", false, 302, "", "redirects"},
                    Exchange{"/to-file", false, 302, "", "file"}));

TEST_F(HttpClientTest, CallbackRunsOnceOnTheMainThreadAtTheNextDrainOnly) {
    Outcome outcome;
    send(url("/ok"), &outcome, "getTime");
    MainThreadQueue::getInstance().waitIdle();
    EXPECT_EQ(outcome.calls, 0);  // the worker is done, but nothing runs before the drain
    EXPECT_EQ(MainThreadQueue::getInstance().drain(), 1u);
    EXPECT_EQ(MainThreadQueue::getInstance().drain(), 0u);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.tag, "getTime");
    EXPECT_EQ(outcome.body, "hello");
}

TEST_F(HttpClientTest, SendReturnsWhileTheServerIsStillAnswering) {
    Outcome outcome;
    send(url("/slow"), &outcome);
    for (int i = 0; i < 500 && !s_slowEntered; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(s_slowEntered);
    EXPECT_EQ(MainThreadQueue::getInstance().jobsInFlight(), 1u);
    EXPECT_EQ(MainThreadQueue::getInstance().drain(), 0u);
    s_releaseSlow = true;
    finish();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.body, "late");
}

// A request that counts its own destruction.
struct Tracked : HttpRequest {
    ~Tracked() override { ++s_freed; }
    static inline int s_freed = 0;
};

TEST_F(HttpClientTest, RequestAndResponseLiveUntilTheCallbackHasRun) {
    Tracked::s_freed = 0;
    int calls = 0;
    auto* request = new Tracked();
    request->autorelease();
    request->setUrl(url("/ok"));
    request->setTag("kept");
    request->setResponseCallback([&](HttpResponse* response) {
        ++calls;
        EXPECT_EQ(Tracked::s_freed, 0);
        EXPECT_EQ(response->getHttpRequest(), request);
        EXPECT_EQ(response->getHttpRequest()->getTag(), "kept");
    });
    HttpClient::getInstance()->send(request);
    eng::AutoreleasePool::getInstance().clear();  // the frame ends before the answer
    EXPECT_EQ(Tracked::s_freed, 0);
    finish();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tracked::s_freed, 1);  // and nothing is leaked afterwards
}

TEST_F(HttpClientTest, ConnectionRefusedAndRefusedSchemesFail) {
    // A port that was just free and has nobody listening.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);

    Outcome refused, file, empty;
    send("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/time.php", &refused);
    send("file:///etc/hostname", &file);
    send("", &empty);
    finish();
    for (const Outcome* o : {&refused, &file, &empty}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->succeed);
        EXPECT_EQ(o->code, 0);
        EXPECT_EQ(o->body, "");
        EXPECT_NE(o->error, "");
    }
    EXPECT_EQ(file.body, "");  // the local file was never read
}

TEST_F(HttpClientTest, ExchangeLongerThanTheTotalTimeoutFails) {
    HttpClient::getInstance()->setTimeouts(1000ms, 300ms);
    Outcome outcome;
    send(url("/slow"), &outcome);
    finish();
    s_releaseSlow = true;
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.succeed);
    EXPECT_NE(outcome.error.find("imed out"), std::string::npos) << outcome.error;
}

// The client runs at most four exchanges at once: a fifth waits for a worker, and that wait
// counts against its total limit, so a game never hears back later than the limit after send().
TEST_F(HttpClientTest, TheTotalLimitCountsFromSendAlsoWhileARequestWaitsForAWorker) {
    HttpClient::getInstance()->setTimeouts(1000ms, 1000ms);
    Outcome held[4];
    for (Outcome& outcome : held) send(url("/slow"), &outcome);
    for (int i = 0; i < 1000 && s_slowCount < 4; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(s_slowCount, 4);
    Outcome queued;
    send(url("/pause"), &queued);  // answered 0.3 s after it reaches the server
    finish();
    for (const Outcome& outcome : held) EXPECT_FALSE(outcome.succeed);
    // By the time a worker is free the fifth request has spent its whole second waiting.
    EXPECT_EQ(queued.calls, 1);
    EXPECT_FALSE(queued.succeed) << queued.body;
    EXPECT_NE(queued.error.find("imed out"), std::string::npos) << queued.error;
}

TEST_F(HttpClientTest, ATransferCutOffAfterPartOfItsBodyHandsOverNoBody) {
    Outcome outcome;
    send(url("/cut"), &outcome);
    finish();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.body, "");
    EXPECT_NE(outcome.error, "");
}

// The clock service drops the shared client inside its callback and asks again later.
TEST_F(HttpClientTest, ClientDroppedInsideTheCallbackServesTheNextRequest) {
    Outcome first, second;
    HttpRequest* request = HttpRequest::create();
    request->setUrl(url("/ok"));
    request->setResponseCallback([&](HttpResponse* response) {
        HttpClient::destroyInstance();
        ++first.calls;
        first.succeed = response->isSucceed();
    });
    HttpClient::getInstance()->send(request);
    finish();
    send(url("/time.php"), &second);
    finish();
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.succeed);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.body, "1700000000");
}

TEST_F(HttpClientTest, ManyRequestsAtOnceEachCompleteOnce) {
    std::vector<Outcome> outcomes(12);
    // Appended, not "r" + string: GCC 12's -Wrestrict misreads that form at -O3.
    auto tag = [](size_t i) { return std::string("r").append(std::to_string(i)); };
    for (size_t i = 0; i < outcomes.size(); ++i) {
        send(url(i % 3 == 0 ? "/missing" : "/ok"), &outcomes[i], tag(i));
    }
    finish();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_EQ(outcomes[i].tag, tag(i));
        EXPECT_EQ(outcomes[i].succeed, i % 3 != 0);
    }
}

// Quitting gives up what is still on its way: exchanges the server holds and exchanges waiting
// for a worker all end at once as "cancelled" (the server would hold them for three seconds),
// each completing once; an exchange sent afterwards is not touched.
TEST_F(HttpClientTest, CancelAllEndsEveryExchangeSentSoFarAtOnce) {
    HttpClient::getInstance()->setTimeouts(60000ms, 60000ms);
    std::vector<Outcome> outcomes(6);  // four on the wire, two waiting for a worker
    for (Outcome& outcome : outcomes) send(url("/slow"), &outcome);
    for (int i = 0; i < 1000 && s_slowCount < 4; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(s_slowCount, 4);
    HttpClient::cancelAll();
    Outcome after;
    send(url("/ok"), &after);
    finish();
    EXPECT_FALSE(s_releaseSlow);
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.succeed);
        EXPECT_EQ(outcome.error, "cancelled");
        EXPECT_EQ(outcome.body, "");
    }
    EXPECT_EQ(after.calls, 1);
    EXPECT_EQ(after.body, "hello");
    EXPECT_EQ(s_slowCount, 4) << "a queued exchange reached the server after the cancel";
}

// Ending the process while exchanges are on the wire neither crashes, hangs nor leaks.
TEST_F(HttpClientTest, ProcessExitsCleanlyWithAnExchangeInFlight) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // More than the workers: some are on the wire, some still wait for a worker.
            Outcome outcome;
            for (int i = 0; i < 6; ++i) send(url("/slow"), &outcome);
            eng::AutoreleasePool::getInstance().clear();  // the frame ends
            // Every worker's exchange held by the server, and the server taking no new ones: the
            // test server's own threads then sit idle while the process ends, so what is tested
            // is the client's shutdown alone.
            for (int i = 0; i < 2000 && s_slowCount < 4; ++i) std::this_thread::sleep_for(5ms);
            s_server->stop();
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

}  // namespace
