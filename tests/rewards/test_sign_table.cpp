// The daily sign-in table: what "Date/sign.json" loads into, how damaged files and lines are
// skipped, the first-match lookup, and the table the game ships.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/services/file_utils.h"
#include "rewards/SignDayManage.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::pair<int, int>>;  // (item, count) in file order
// Holds both what a case expects and what a lookup returned. It has no equality operator, so the
// tests compare day and lines separately.
struct Day {
    int day;
    Lines lines;
};

// The table as (day, lines) in file order, read through the lookup the clock service uses.
std::vector<Day> daysOf(const SignDayManage& table, const std::vector<int>& dayNumbers) {
    std::vector<Day> out;
    // The result follows the order of dayNumbers, whatever the order in the file: asking for 2 and
    // then 1 returns day 2 first.
    for (int day : dayNumbers) {
        SignGift* gift = table.toSignGetProp(day);
        // A day the table lacks is left out, so the result can be shorter than dayNumbers; callers
        // must compare sizes before pairing entries by index.
        if (!gift) continue;
        // The day comes from the record found, not from the number asked for, so comparing it
        // later proves that the lookup returned the right record.
        Day d{gift->m_iDay, {}};
        for (const auto& line : gift->getProp())
            d.lines.emplace_back(line->m_iPropId, line->m_iPropNum);
        out.push_back(d);
    }
    return out;
}

struct TableCase {
    const char* name;
    const char* json;
    // Counts records, not distinct days: two records for day 4 make 2 although the lookup reaches
    // just the first, and a day without lines counts too.
    size_t records;           // records kept
    std::vector<Day> expect;  // looked up by day number, in this order
    // Matched as a substring. An empty string turns the check off; it does not demand a silent
    // log.
    const char* log;          // part of the log; "" when nothing is to be said
};

class SignTableText : public testing::TestWithParam<TableCase> {};

TEST_P(SignTableText, LoadsWhatIsWhole) {
    const TableCase& c = GetParam();
    // The table is a singleton and outlives a case, so the exact record counts below hold only if
    // each load drops what an earlier one left.
    SignDayManage* table = SignDayManage::getInstance();
    // The capture spans the load and the lookups, so the expected text may come from either.
    testing::internal::CaptureStderr();
    table->loadFromText(c.json, "sign.json");
    std::vector<int> dayNumbers;
    for (const Day& d : c.expect) dayNumbers.push_back(d.day);
    const std::vector<Day> got = daysOf(*table, dayNumbers);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(table->getDayCount(), c.records) << log;
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // i.
    ASSERT_EQ(got.size(), c.expect.size()) << log;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].day, c.expect[i].day);
        EXPECT_EQ(got[i].lines, c.expect[i].lines) << "day " << got[i].day;
    }
    if (*c.log) {
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
}

// Damage costs only the smallest unit around it: a bad line leaves its day, a bad element leaves
// the other days, and a bad root or broken syntax leaves nothing. In OutOfRangeLineIsSkipped items
// 7 and 0 and counts -1, 1000 and 3000000000 are dropped, while item 6 with 999 stays; 3000000000
// also exceeds a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Files, SignTableText,
    testing::Values(
        TableCase{"LinesKeepFileOrder",
                  R"([{"day":1,"prop":[{"id":1,"num":1}]},
                      {"day":2,"prop":[{"id":3,"num":1},{"id":6,"num":2}]}])",
                  2,
                  {{2, {{3, 1}, {6, 2}}}, {1, {{1, 1}}}},
                  "day:2"},
        TableCase{"DayWithoutPropGivesNothing", R"([{"day":5,"extra":true}])", 1, {{5, {}}}, ""},
        TableCase{"FirstOfTwoEqualDaysWins",
                  R"([{"day":4,"prop":[{"id":2,"num":1}]},{"day":4,"prop":[{"id":5,"num":9}]}])",
                  2,
                  {{4, {{2, 1}}}},
                  ""},
        TableCase{"ElementWithoutDayIsSkipped",
                  R"([{"prop":[{"id":1,"num":1}]},{"day":"3"},{"day":2.5},7,{"day":3}])",
                  1,
                  {{3, {}}},
                  "element 0 has no integer \"day\"; skipped"},
        TableCase{"LineWithoutIdOrNumIsSkipped",
                  R"([{"day":1,"prop":[{"num":1},{"id":2},{"id":"3","num":1},
                                       {"id":4,"num":1.5},[],{"id":5,"num":2}]}])",
                  1,
                  {{1, {{5, 2}}}},
                  "day 1: prop line 0 lacks an integer \"id\" or \"num\""},
        TableCase{"OutOfRangeLineIsSkipped",
                  R"([{"day":1,"prop":[{"id":7,"num":1},{"id":0,"num":1},{"id":1,"num":-1},
                                       {"id":1,"num":1000},{"id":1,"num":3000000000},
                                       {"id":6,"num":999}]}])",
                  1,
                  {{1, {{6, 999}}}},
                  "(item 7 x 1) is out of range"},
        TableCase{"PropThatIsNoArrayGivesNothing",
                  R"([{"day":2,"prop":{"id":1,"num":1}}])",
                  1,
                  {{2, {}}},
                  "\"prop\" is not an array"},
        TableCase{"RootObjectLeavesTheTableEmpty", R"({"day":1})", 0, {}, "root is not an array"},
        TableCase{"BrokenJsonLeavesTheTableEmpty", R"([{"day":1,)", 0, {}, "not JSON (offset"},
        TableCase{"EmptyTextLeavesTheTableEmpty", "", 0, {}, "not JSON"}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

TEST(SignTable, LookupOfAMissingDayIsNullAndSilent) {
    SignDayManage* table = SignDayManage::getInstance();
    table->loadFromText(R"([{"day":1},{"day":2}])", "sign.json");
    testing::internal::CaptureStderr();
    EXPECT_EQ(table->toSignGetProp(8), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A successful lookup does log, which shows that the silence above belongs to the missing day
    // and not to a mute logger.
    testing::internal::CaptureStderr();
    EXPECT_NE(table->toSignGetProp(2), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("success find!"), std::string::npos);
}

// init() replaces what was loaded; a missing file empties the table with one log line.
TEST(SignTable, InitReadsTheResourceAndAMissingFileEmptiesTheTable) {
    test_support::TempDir root("pelmora-sign");
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string previous = files->getResourceRoot();
    SignDayManage* table = SignDayManage::getInstance();

    files->setResourceRoot(root.path());
    // One record is loaded first, so that the count of 0 after init() proves the old content was
    // cleared.
    table->loadFromText(R"([{"day":1}])", "old");
    testing::internal::CaptureStderr();
    table->init();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table->getDayCount(), 0u);
    EXPECT_NE(log.find("Date/sign.json"), std::string::npos) << log;

    // The same instance must recover from the failed load: a second init() with a good root fills
    // it.
    files->setResourceRoot(PELMORA_SOURCE_DIR "/resources");
    table->init();
    EXPECT_EQ(table->getDayCount(), 7u);
    // The resource root is shared by the whole process, so later tests need the old one back.
    files->setResourceRoot(previous);
}

// The shipped table: every day of the cycle once, each giving something, only real items, and
// the rewards growing towards day 7, which gives the most.
TEST(SignTable, ShippedTableGivesSevenGrowingDays) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string previous = files->getResourceRoot();
    files->setResourceRoot(PELMORA_SOURCE_DIR "/resources");
    testing::internal::CaptureStderr();
    SignDayManage* table = SignDayManage::getInstance();
    table->init();
    const std::string log = testing::internal::GetCapturedStderr();
    // Restored before the first ASSERT, which would leave the test early and keep the changed root
    // for later tests.
    files->setResourceRoot(previous);

    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
    ASSERT_EQ(table->getDayCount(), 7u);
    int before = 0;
    // With exactly 7 records, finding each of the days 1 to 7 also rules out duplicates and days
    // outside the cycle.
    for (int day = 1; day <= 7; ++day) {
        SignGift* gift = table->toSignGetProp(day);
        ASSERT_NE(gift, nullptr) << "day " << day;
        int total = 0;
        // Adds up counts whatever the item, so two lines of 1 and 2 weigh 3.
        for (const auto& line : gift->getProp()) total += line->m_iPropNum;
        // Equal totals pass: 1, 1, 2 is fine, 2, 1 is not. Day 1 is compared with 0, which even an
        // empty day would meet, hence the separate check for more than 0.
        EXPECT_GE(total, before) << "day " << day << " gives less than the day before";
        EXPECT_GT(total, 0) << "day " << day;
        before = total;
    }
    // After the loop this holds the total of day 7, which must be at least 4.
    EXPECT_GT(before, 3) << "day 7 is the big one";
}

}  // namespace
