// pelmora-timed: its flags, its answers on a fixed clock, and the real executable on a free
// loopback port, stopped by each of its two signals.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/timed_process.h"
#include "tools/timed/time_server.h"

namespace {

using pelmora::TimeServer;
using pelmora::TimeServerOptions;

// One row of the flag table. When ok is true only bind, port and offset are compared; when it is
// false only error is, so the other fields of a row are fillers.
struct ArgsCase {
    std::vector<const char*> args;
    bool ok;
    std::string bind;
    int port;
    long long offset;
    const char* error;  // part of the message when !ok
};

class TimeServerArgs : public testing::TestWithParam<ArgsCase> {};

TEST_P(TimeServerArgs, ParseOrSayWhy) {
    const ArgsCase& c = GetParam();
    // The program name takes index 0, as in a real argv, so a row with no arguments still passes a
    // count of 1 and checks the defaults.
    std::vector<const char*> argv{"pelmora-timed"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    TimeServerOptions options;
    std::string error;
    // A fatal check, so a parse with the wrong outcome never goes on to compare its options or its
    // message.
    ASSERT_EQ(TimeServer::parseArgs(int(argv.size()), argv.data(), &options, &error), c.ok)
        << error;
    if (c.ok) {
        EXPECT_EQ(options.bind, c.bind);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.offset, c.offset);
    } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The rows sit on the edges of the rules. 65536 is one past the highest port, "080" is read as
// decimal 80, and "-0" is refused for its sign although its value would be in range.
// 99999999999999 fits a long long, so it is the ten-year limit that turns it down, not an
// overflow. The escape byte must come back as the visible text \x1b.
INSTANTIATE_TEST_SUITE_P(
    Flags, TimeServerArgs,
    testing::Values(ArgsCase{{}, true, "127.0.0.1", 8086, 0, ""},
                    ArgsCase{{"--bind", "0.0.0.0", "--port", "9000", "--offset", "-86400"},
                             true,
                             "0.0.0.0",
                             9000,
                             -86400,
                             ""},
                    ArgsCase{{"--offset", "172800"}, true, "127.0.0.1", 8086, 172800, ""},
                    ArgsCase{{"--port", "65536"}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", "80x"}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", " 80"}, false, "", 0, 0, "--port ' 80' is not a port"},
                    ArgsCase{{"--port", "80 "}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", "+80"}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", "-0"}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", "0x50"}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", ""}, false, "", 0, 0, "not a port"},
                    ArgsCase{{"--port", "\x1b[2J"}, false, "", 0, 0, "'\\x1b[2J'"},
                    ArgsCase{{"--port", "080"}, true, "127.0.0.1", 80, 0, ""},
                    ArgsCase{{"--port"}, false, "", 0, 0, "needs a value"},
                    ArgsCase{{"--offset", "1e3"}, false, "", 0, 0, "not a whole number"},
                    ArgsCase{{"--offset", "99999999999999"}, false, "", 0, 0, "ten years"},
                    ArgsCase{{"--bind", ""}, false, "", 0, 0, "needs an address"},
                    ArgsCase{{"--verbose"}, false, "", 0, 0, "unknown flag '--verbose'"}));

// Asking for help counts as a successful parse, so a caller has to look at options.help as well as
// the return value.
TEST(TimeServer, HelpIsAFlagOfItsOwn) {
    const char* argv[] = {"pelmora-timed", "--help"};
    TimeServerOptions options;
    std::string error;
    ASSERT_TRUE(TimeServer::parseArgs(2, argv, &options, &error));
    EXPECT_TRUE(options.help);
    EXPECT_NE(TimeServer::usage().find("--offset SECONDS"), std::string::npos);
}

// In-process on a fixed clock: the answer is the clock plus the offset, as bare decimal text;
// HEAD gets the same headers without the text; anything but GET or HEAD /time.php is 404.
TEST(TimeServer, AnswersTheTimeAndNothingElse) {
    // Names loopback as a host to reach directly, for a client that honours proxy variables; the
    // final 1 replaces a value already set.
    setenv("no_proxy", "127.0.0.1", 1);
    TimeServerOptions options;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; server.port()
    // gives the real number after bind().
    options.port = 0;
    options.offset = 86400;
    TimeServer server(options, [] { return int64_t{1700000000}; });
    // Binding comes before the thread starts, because the client below needs the port that bind()
    // settles.
    ASSERT_TRUE(server.bind());
    // The thread holds server by reference, so it must be joined before server leaves scope.
    std::thread serving([&] { server.serve(); });

    httplib::Client client("127.0.0.1", server.port());
    auto time = client.Get("/time.php");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    // 1700000000 + 86400 = 1700086400, which is ten digits; the HEAD check below expects that same
    // length.
    EXPECT_EQ(time->body, "1700086400");
    auto head = client.Head("/time.php");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "10");
    EXPECT_EQ(head->body, "");
    // Near misses: a prefix, a longer path and another letter case show that the path is matched
    // whole and exactly.
    for (const char* path : {"/", "/time", "/time.php/x", "/TIME.PHP"}) {
        auto other = client.Get(path);
        ASSERT_TRUE(other) << path;
        EXPECT_EQ(other->status, 404) << path;
    }
    auto post = client.Post("/time.php", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);

    // stop() has to come first: serve() runs until told to end, and join() would otherwise wait
    // forever.
    server.stop();
    serving.join();
}

// A second service on a port in use fails instead of sharing it (and half its answers).
TEST(TimeServer, ABusyPortIsRefused) {
    TimeServerOptions first;
    first.port = 0;
    TimeServer holder(first);
    ASSERT_TRUE(holder.bind());
    TimeServerOptions second;
    second.port = holder.port();
    TimeServer late(second);
    // Capturing starts just before the bind that should fail, so the text found can only come from
    // the second server.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(late.bind());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot listen on 127.0.0.1:"),
              std::string::npos);
}

// The executable: one log line per request, and SIGINT and SIGTERM each end it cleanly (exit 0,
// "stopped"), also with a request just answered.
class TimedExecutable : public testing::TestWithParam<int> {};

TEST_P(TimedExecutable, AnswersLogsAndStopsOnTheSignal) {
    setenv("no_proxy", "127.0.0.1", 1);
    test_support::TimedProcess timed(PELMORA_TIMED_EXECUTABLE, {"--offset", "-3600"});
    ASSERT_GT(timed.port(), 0) << timed.log();
    httplib::Client client("127.0.0.1", timed.port());
    // The executable runs on the real clock, so the answer is bracketed by two readings with the
    // same offset. If the second turns during the request, say from 5000 to 5001, either value
    // passes.
    const long long before = std::time(nullptr) - 3600;
    auto time = client.Get("/time.php");
    const long long after = std::time(nullptr) - 3600;
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    const long long answered = std::stoll(time->body);
    EXPECT_GE(answered, before);
    EXPECT_LE(answered, after);
    auto missing = client.Get("/nope");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The log is examined only after the process has ended, so its last line is there to be found.
    EXPECT_EQ(timed.stop(GetParam()), 0) << timed.log();
    const std::string& log = timed.log();
    // Looking for the body in the log line ties what was logged to what this client received.
    EXPECT_NE(log.find("GET /time.php -> 200 " + time->body), std::string::npos) << log;
    EXPECT_NE(log.find("GET /nope -> 404"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Signals, TimedExecutable, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names each case after its signal, so a failure reads SIGINT or
                             // SIGTERM instead of an index.
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
