// The clock service's part of the automation: the `time SECONDS` command and the dump field
// `clock`.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sstream>
#include <string>

#include "automation/clock_state_fields.h"
#include "automation/script_runner.h"
#include "engine/base/device_clock.h"
#include "engine/base/state_fields.h"
#include "rewards/CGameTime.h"
#include "tests/support/counting_script_host.h"
#include "tests/support/test_world.h"

namespace {

// Parsing and running are checked apart: parse() collects the errors of a whole script, and the
// clock is read only after run().
TEST(TimeCommand, PinsTheDeviceClockToWholeSecondsTheClockCanHold) {
    test_support::CountingScriptHost host;
    std::ostringstream out;
    pelmora::ScriptRunner runner(host, out);
    pelmora::ClockStateFields::registerTimeCommand(runner);
    // Zero, a negative number, 2147483648 (one past the largest signed 32-bit value), a fraction,
    // a word, no argument and two arguments. Seven bad lines give seven errors, so parsing must
    // carry on after the first.
    EXPECT_FALSE(
        runner.parse("time 0\ntime -5\ntime 2147483648\ntime 1.5\ntime soon\ntime\n"
                     "time 1 2\n",
                     "s.txt"));
    EXPECT_EQ(runner.errors().size(), 7u);
    for (const std::string& error : runner.errors())
        EXPECT_NE(error.find("time SECONDS"), std::string::npos) << error;

    // 2147483647 is the largest value accepted, the neighbour of the one refused above.
    ASSERT_TRUE(runner.parse("time 1700000000\ntime 2147483647\n", "s.txt"));
    ASSERT_TRUE(runner.parse("time 1700000000\n", "s.txt"));
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(eng::DeviceClock::now(), 1700000000);
    // Setting the time must not advance the game by a frame.
    EXPECT_EQ(host.frames, 0);
    // The pin outlives this test's objects, so a later test in the same process would still read
    // it.
    eng::DeviceClock::unpin();
}

// Finds the provider registered as "clock" and runs it alone, giving the exact JSON text to
// compare.
std::string ClockField() {
    for (const auto& [name, provider] : eng::StateFields::all()) {
        if (name != "clock") continue;
        rapidjson::StringBuffer buffer;
        eng::JsonWriter writer(buffer);
        provider(writer);
        return buffer.GetString();
    }
    return "";
}

TEST(ClockField, ShowsTheClockWithoutMakingIt) {
    test_support::ResetWorld();
    pelmora::ClockStateFields::install();
    EXPECT_EQ(ClockField(), R"({"now":0,"sign":false,"requests":0})");
    // Writing the field must not create the clock singleton, or taking a dump would change the
    // game it reports on.
    EXPECT_EQ(CGameTime::peekInstance(), nullptr);

    // Pinned so that `now` is a known number in the expected text.
    eng::DeviceClock::pin(1700000000);
    CGameTime::getInstance()->getLocalTime(false);
    EXPECT_EQ(ClockField(), R"({"now":1700000000,"sign":false,"requests":0})");
    test_support::ResetWorld();
}

}  // namespace
