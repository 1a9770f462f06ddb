// The clock service: the day end across the daylight-saving changes, the seven-day cycle with
// the inventory and the two keys after each call, the answer of the time service, and the one
// one-second timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "tests/rewards/clock_test_fixture.h"

namespace {

using clock_test::ClockTest;
using clock_test::Items;
using clock_test::Local;

// --- Day end ---

struct DayEndCase {
    const char* name;
    long t;
    int days;
    long end;  // worked out with Python's zoneinfo for Europe/Berlin
};

void PrintTo(const DayEndCase& c, std::ostream* os) {
    *os << c.name;
}

class DayEnd : public ClockTest, public testing::WithParamInterface<DayEndCase> {};

TEST_P(DayEnd, IsTheLastLocalSecondOfTheDay) {
    const DayEndCase& c = GetParam();
    EXPECT_EQ(CGameTime::sameDayTime(c.t, c.days), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Berlin, DayEnd,
    testing::Values(
        DayEndCase{"SummerDay", 1781517600 /* 2026-06-15 12:00 CEST */, 0, 1781560799},
        DayEndCase{"LastSecondIsItsOwnEnd", 1781560799, 0, 1781560799},
        DayEndCase{"IntoNextMonth", 1769857200 /* 2026-01-31 12:00 CET */, 1, 1769986799},
        DayEndCase{"IntoNextYear", 1798757999 /* 2026-12-31 23:59:59 */, 1, 1798844399},
        DayEndCase{"DayBefore", 1772319600 /* 2026-03-01 00:00 CET */, -1, 1772319599},
        DayEndCase{"Epoch", 0, 0, 82799},
        // The clocks go forward at 02:00 on 2026-03-29: a day that starts in winter time ends
        // in summer time, 23:59:59 CEST.
        DayEndCase{"SpringBeforeTheChange", 1774742400 /* 01:00 CET */, 0, 1774821599},
        DayEndCase{"SpringAfterTheChange", 1774771200 /* 10:00 CEST */, 0, 1774821599},
        DayEndCase{"SpringFromTheDayBefore", 1774695600 /* 03-28 12:00 CET */, 1, 1774821599},
        // They go back at 03:00 on 2026-10-25: the day ends at 23:59:59 CET.
        DayEndCase{"AutumnBeforeTheChange", 1792882800 /* 01:00 CEST */, 0, 1792969199},
        DayEndCase{"AutumnAfterTheChange", 1792926000 /* 12:00 CET */, 0, 1792969199},
        DayEndCase{"AutumnFromTheDayBefore", 1792836000 /* 10-24 12:00 CEST */, 1, 1792969199}),
    [](const testing::TestParamInfo<DayEndCase>& info) { return info.param.name; });

// --- The cycle ---

struct Step {
    const char* when;  // for the failure message
    long now;
    bool sign;
    int signDay;      // "SignDay" after the call
    long playerTime;  // "PlayerTime" after the call
    Items items;      // the inventory after the call
};

class Cycle : public ClockTest {
protected:
    // Each step: the clock set from the device at `now`, the reward asked for, then the state.
    void walk(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.when);
            testing::internal::CaptureStderr();
            signAt(step.now);
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(clock()->getSign(), step.sign) << log;
            EXPECT_EQ(stored(CGameTime::kSignDayKey), step.signDay);
            EXPECT_EQ(stored(CGameTime::kPlayerTimeKey), step.playerTime);
            EXPECT_EQ(items(), step.items);
            EXPECT_EQ(log.find("Sign to Defeat!") != std::string::npos, !step.sign) << log;
        }
    }
};

long EndOf(int y, int m, int d) {
    return Local(y, m, d, 23, 59, 59);
}

TEST_F(Cycle, RunsSevenConsecutiveDaysThenStartsAgain) {
    // A row per visit, read across like a calendar.
    // clang-format off
    walk({
        {"first start", Local(2026, 6, 1, 10, 0, 0), true, 1, EndOf(2026, 6, 1), {1, 0, 0, 0, 0, 0}},
        {"same day", Local(2026, 6, 1, 22, 0, 0), false, 1, EndOf(2026, 6, 1), {1, 0, 0, 0, 0, 0}},
        {"next day", Local(2026, 6, 2, 23, 0, 0), true, 2, EndOf(2026, 6, 2), {1, 1, 0, 0, 0, 0}},
        // Day 3 has no entry in the table: the keys move on, nothing is given.
        {"day 3", Local(2026, 6, 3, 0, 0, 1), true, 3, EndOf(2026, 6, 3), {1, 1, 0, 0, 0, 0}},
        {"day 4", Local(2026, 6, 4, 7, 0, 0), true, 4, EndOf(2026, 6, 4), {1, 1, 0, 1, 0, 0}},
        {"day 5", Local(2026, 6, 5, 7, 0, 0), true, 5, EndOf(2026, 6, 5), {1, 1, 0, 1, 1, 0}},
        {"day 6", Local(2026, 6, 6, 7, 0, 0), true, 6, EndOf(2026, 6, 6), {1, 1, 0, 1, 1, 1}},
        {"day 7", Local(2026, 6, 7, 7, 0, 0), true, 7, EndOf(2026, 6, 7), {4, 1, 0, 1, 1, 1}},
        {"after day 7", Local(2026, 6, 8, 7, 0, 0), true, 1, EndOf(2026, 6, 8), {5, 1, 0, 1, 1, 1}},
        {"day 2 again", Local(2026, 6, 9, 7, 0, 0), true, 2, EndOf(2026, 6, 9), {5, 2, 0, 1, 1, 1}},
        // June 10 passes without a reward: the streak is broken.
        {"after a gap", Local(2026, 6, 11, 7, 0, 0), true, 1, EndOf(2026, 6, 11), {6, 2, 0, 1, 1, 1}},
    });
}

// The reward of a day is due at local midnight, to the second.
TEST_F(Cycle, TurnsAtMidnight) {
    walk({
        {"23:59:58", Local(2026, 6, 1, 23, 59, 58), true, 1, EndOf(2026, 6, 1), {1, 0, 0, 0, 0, 0}},
        {"23:59:59", Local(2026, 6, 1, 23, 59, 59), false, 1, EndOf(2026, 6, 1), {1, 0, 0, 0, 0, 0}},
        {"00:00:00", Local(2026, 6, 2, 0, 0, 0), true, 2, EndOf(2026, 6, 2), {1, 1, 0, 0, 0, 0}},
    });
}

// On the days the clocks change the stored day end is still that day's 23:59:59: the next
// reward is neither refused until 01:00 nor given twice from 23:00.
TEST_F(Cycle, KeepsItsDaysAcrossTheClockChanges) {
    walk({
        {"03-28 noon", Local(2026, 3, 28, 12, 0, 0), true, 1, EndOf(2026, 3, 28), {1, 0, 0, 0, 0, 0}},
        {"03-29 00:30 CET", Local(2026, 3, 29, 0, 30, 0), true, 2, 1774821599, {1, 1, 0, 0, 0, 0}},
        {"03-29 23:30 CEST", Local(2026, 3, 29, 23, 30, 0), false, 2, 1774821599, {1, 1, 0, 0, 0, 0}},
        {"03-30 00:30 CEST", Local(2026, 3, 30, 0, 30, 0), true, 3, EndOf(2026, 3, 30), {1, 1, 0, 0, 0, 0}},
    });
    CGameTime::ResetInstance();
    eng::SettingsStore::getInstance()->setIntegerForKey(CGameTime::kPlayerTimeKey, 0);
    eng::SettingsStore::getInstance()->setIntegerForKey(CGameTime::kSignDayKey, 0);
    walk({
        {"10-25 00:30 CEST", Local(2026, 10, 25, 0, 30, 0), true, 1, 1792969199, {2, 1, 0, 0, 0, 0}},
        {"10-25 23:30 CET", Local(2026, 10, 25, 23, 30, 0), false, 1, 1792969199, {2, 1, 0, 0, 0, 0}},
        {"10-26 00:30 CET", Local(2026, 10, 26, 0, 30, 0), true, 2, EndOf(2026, 10, 26), {2, 2, 0, 0, 0, 0}},
    });
}

// A clock that knows no time, or one moved back before the last reward, gives nothing.
TEST_F(Cycle, GivesNothingWithoutATimeOrWithAClockMovedBack) {
    clock()->getSignGift();
    EXPECT_FALSE(clock()->getSign());
    EXPECT_EQ(stored(CGameTime::kPlayerTimeKey), 0);
    EXPECT_EQ(stored(CGameTime::kSignDayKey), 0);
    EXPECT_EQ(items(), (Items{0, 0, 0, 0, 0, 0}));
    walk({
        {"day 1", Local(2026, 6, 5, 12, 0, 0), true, 1, EndOf(2026, 6, 5), {1, 0, 0, 0, 0, 0}},
        {"clock back", Local(2026, 6, 2, 12, 0, 0), false, 1, EndOf(2026, 6, 5), {1, 0, 0, 0, 0, 0}},
    });
    // clang-format on
}

// A "SignDay" changed outside the game (above 7, or below 1) starts the cycle again at day 1.
TEST_F(Cycle, AStoredDayOutsideTheCycleStartsAgainAtOne) {
    for (int storedDay : {9, -4}) {
        SCOPED_TRACE(storedDay);
        eng::SettingsStore::getInstance()->setIntegerForKey(CGameTime::kSignDayKey, storedDay);
        eng::SettingsStore::getInstance()->setIntegerForKey(CGameTime::kPlayerTimeKey,
                                                            int(EndOf(2026, 6, 1)));
        signAt(Local(2026, 6, 2, 9, 0, 0));
        EXPECT_TRUE(clock()->getSign());
        EXPECT_EQ(stored(CGameTime::kSignDayKey), 1);
    }
}

// --- The answer of the time service ---

eng::HttpResponse* Answer(bool succeed, int code, std::string body, std::string error) {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setTag(CGameTime::kRequestTag);
    auto* response = new eng::HttpResponse(request);
    response->autorelease();
    response->setSucceed(succeed);
    response->setResponseCode(code);
    response->setResponseData(std::move(body));
    response->setErrorBuffer(std::move(error));
    return response;
}

struct AnswerCase {
    const char* name;
    bool succeed;
    int code;
    const char* body;
    const char* error;
    int clockAfter;  // the clock before the answer is 1234567890
    bool counts;     // the timer counts the clock on afterwards
    std::vector<const char*> log;
};

class TimeAnswer : public ClockTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(TimeAnswer, SetsTheClockOrLeavesIt) {
    const AnswerCase& c = GetParam();
    eng::DeviceClock::pin(1234567890);
    clock()->getLocalTime(false);
    testing::internal::CaptureStderr();
    clock()->onHttpComplete(Answer(c.succeed, c.code, c.body, c.error));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(clock()->getNowTime(), c.clockAfter);
    for (const char* line : c.log)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    frame(60);
    EXPECT_EQ(clock()->getNowTime(), c.counts ? c.clockAfter + 1 : c.clockAfter);
    clock()->getSignGift();
    EXPECT_EQ(clock()->getSign(), c.clockAfter != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TimeAnswer,
    testing::Values(
        AnswerCase{"Number",
                   true,
                   200,
                   "1700000000",
                   "",
                   1700000000,
                   true,
                   {"HTTP Status: 200, tag = getTime", "1700000000"}},
        AnswerCase{
            "ReadAsAtoiReadsIt", true, 200, " \t\n+1700000000.9 s", "", 1700000000, true, {}},
        AnswerCase{"Garbage",
                   true,
                   200,
                   "<html>busy</html>",
                   "",
                   0,
                   false,
                   {"<html>busy</html>", "not a time"}},
        AnswerCase{"Empty", true, 200, "", "", 0, false, {"not a time"}},
        AnswerCase{"Negative", true, 200, "-1700000000", "", 0, false, {"not a time"}},
        AnswerCase{"Past2038", true, 200, "2147483648", "", 0, false, {"not a time"}},
        AnswerCase{"HugeNumber", true, 200, "99999999999999999999999999", "", 0, false, {}},
        AnswerCase{
            "ControlBytesAreEscapedInTheLog", true, 200, "\x1b[31m", "", 0, false, {"\\x1b[31m"}},
        AnswerCase{
            "Failed",
            false,
            404,
            "nope",
            "HTTP status 404",
            1234567890,
            true,
            {"HTTP Status: 404, tag = getTime", "response failed", "error buffer:HTTP status 404"}},
        AnswerCase{"NoAnswer",
                   false,
                   0,
                   "",
                   "Connection refused",
                   1234567890,
                   true,
                   {"response failed", "error buffer:Connection refused"}}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(ClockTest, NoResponseChangesNothing) {
    eng::DeviceClock::pin(1234567890);
    clock()->getLocalTime(false);
    clock()->onHttpComplete(nullptr);
    EXPECT_EQ(clock()->getNowTime(), 1234567890);
}

// --- The timer ---

// However often the clock is set, one timer counts it: one second per second of frames.
TEST_F(ClockTest, OneTimerCountsOneSecondPerSecond) {
    eng::DeviceClock::pin(1700000000);
    clock()->getLocalTime(false);
    frame(59);
    EXPECT_EQ(clock()->getNowTime(), 1700000000);
    frame(1);
    EXPECT_EQ(clock()->getNowTime(), 1700000001);
    for (int i = 0; i < 3; ++i) clock()->getLocalTime(false);
    clock()->onHttpComplete(Answer(true, 200, "1700000000", ""));
    frame(120);
    EXPECT_EQ(clock()->getNowTime(), 1700000002);
    // The frame loop stopped (the app in the background): the clock stands still.
    m_director->stopAnimation();
    frame(600);
    EXPECT_EQ(clock()->getNowTime(), 1700000002);
}

TEST_F(ClockTest, WithoutAServiceNothingIsSent) {
    EXPECT_FALSE(CGameTime::hasTimeService());
    testing::internal::CaptureStderr();
    clock()->getLocalTime(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(clock()->getRequestCount(), 0);
    EXPECT_NE(log.find("no time service set"), std::string::npos) << log;
    EXPECT_EQ(clock()->getNowTime(), 0);
}

}  // namespace
