// CLevelTask: the level table read from its JSON file, the elements it skips and why, and the
// files that leave it empty.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/PeriodicStep.h"
#include "engine/services/file_utils.h"
#include "levels/CLevelTask.h"
#include "tests/game/records_test_fixture.h"

namespace {

using records_test::RecordsTest;

// A level element with every member; `extra` goes in front of them (a member given twice keeps
// its first value in RapidJSON's lookups, so `extra` also replaces one).
std::string Element(int level, const std::string& extra = "") {
    return "{" + extra + "\"Level\": " + std::to_string(level) +
           ", \"Time\": 45, \"One_Star\": 10, \"Two_Star\": 20, \"Three_Star\": 30,"
           " \"Bomb_Num\": 4, \"Speed\": 0.02}";
}

class LevelTaskTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        m_previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        eng::FileUtils::getInstance()->setResourceRoot(m_resources.path());
    }
    void TearDown() override {
        eng::FileUtils::getInstance()->setResourceRoot(m_previousRoot);
        RecordsTest::TearDown();
    }
    // Writes `text` as Date/Task.json and reads it, with the log it writes.
    std::string load(const std::string& text) {
        std::filesystem::create_directories(m_resources.path() + "/Date");
        std::ofstream(m_resources.file("Date/Task.json"), std::ios::binary | std::ios::trunc)
            << text;
        return read();
    }
    // Reads Date/Task.json as it is, with the log it writes.
    std::string read() {
        eng::FileUtils::getInstance()->setResourceRoot(m_resources.path());  // forget failures
        testing::internal::CaptureStderr();
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
        return testing::internal::GetCapturedStderr();
    }
    CurTask* task(int level) { return CLevelTask::getInstance()->getCurTask(level); }

    test_support::TempDir m_resources{"pelmora-tables"};
    std::string m_previousRoot;
};

TEST_F(LevelTaskTest, EveryMemberIsReadAndTheFirstRecordOfALevelWins) {
    eng::setLogLevel(eng::LogLevel::Debug);
    const std::string log = load(
        "[{\"Level\": 3, \"Time\": 30, \"One_Star\": 11, \"Two_Star\": 22, \"Three_Star\": 33,"
        "  \"Bomb_Num\": 5, \"Speed\": 0.0123, \"Note\": \"members beyond the seven are ignored\"},"
        " {\"Level\": 7, \"Time\": 30.0, \"One_Star\": 1, \"Two_Star\": 2, \"Three_Star\": 3,"
        "  \"Bomb_Num\": 0, \"Speed\": 1},"
        " " +
        Element(3) + "]");
    ASSERT_NE(task(3), nullptr);
    EXPECT_FLOAT_EQ(task(3)->m_fTime, 30.f);
    EXPECT_EQ(task(3)->m_iOneStar, 11);
    EXPECT_EQ(task(3)->m_iTwoStar, 22);
    EXPECT_EQ(task(3)->m_iThreeStar, 33);
    EXPECT_EQ(task(3)->m_iBombNum, 5);
    EXPECT_EQ(task(3)->m_fSpeed, 0.0123f);  // the nearest float
    ASSERT_NE(task(7), nullptr);
    EXPECT_EQ(task(7)->m_fTime, task(3)->m_fTime);  // 30 and 30.0 are the same time
    EXPECT_EQ(task(7)->m_fSpeed, 1.f);
    for (int level : {0, 1, 4, 8, -3}) EXPECT_EQ(task(level), nullptr) << level;
    // The trace of each record, a line per field.
    for (const char* line : {"Level_3\n", "Time:30.000000\n", "One_Star:11\n", "Two_Star:22\n",
                             "Three_Star:33\n", "Bomb_Num:5\n", "Speed:0.012300\n", "Level_7\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;

    // A second read replaces the table.
    load("[" + Element(9) + "]");
    EXPECT_EQ(task(3), nullptr);
    EXPECT_EQ(task(7), nullptr);
    EXPECT_NE(task(9), nullptr);
}

struct BadElement {
    const char* name;
    std::string element;  // put between two good elements, levels 1 and 3
    const char* logged;   // names the index (1) and the member
};

TEST_F(LevelTaskTest, AnElementWithAMissingOrWrongMemberIsSkippedAndNamed) {
    const std::string all =
        "\"Level\": 2, \"Time\": 45, \"One_Star\": 10, \"Two_Star\": 20, "
        "\"Three_Star\": 30, \"Bomb_Num\": 4";
    const BadElement cases[] = {
        {"no Speed", "{" + all + "}", "element 1: \"Speed\" is missing"},
        {"no Level",
         "{\"Time\": 4, \"One_Star\": 1, \"Two_Star\": 2, \"Three_Star\": 3, "
         "\"Bomb_Num\": 0, \"Speed\": 0.02}",
         "element 1: \"Level\" is missing"},
        {"Level as text", Element(2, "\"Level\": \"2\", "),
         "element 1: \"Level\" is not an integer"},
        {"stars with a fraction", Element(2, "\"One_Star\": 1.5, "),
         "element 1: \"One_Star\" is not an integer"},
        {"bombs beyond int", Element(2, "\"Bomb_Num\": 3000000000, "),
         "element 1: \"Bomb_Num\" is out of the integer range"},
        {"negative beyond int", Element(2, "\"Three_Star\": -2147483649, "),
         "element 1: \"Three_Star\" is out of the integer range"},
        {"time beyond float", Element(2, "\"Time\": 1e300, "),
         "element 1: \"Time\" is out of range"},
        {"negative time", Element(2, "\"Time\": -5, "), "element 1: \"Time\" is out of range"},
        {"speed of zero", Element(2, "\"Speed\": 0, "), "element 1: \"Speed\" is out of range"},
        {"speed as text", Element(2, "\"Speed\": \"fast\", "),
         "element 1: \"Speed\" is not a number"},
        {"speed null", Element(2, "\"Speed\": null, "), "element 1: \"Speed\" is not a number"},
        {"a number", "17", "element 1 is not an object"},
        {"an array", "[" + Element(2) + "]", "element 1 is not an object"},
    };
    for (const BadElement& c : cases) {
        const std::string log = load("[" + Element(1) + ", " + c.element + ", " + Element(3) + "]");
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(log.find("Date/Task.json"), std::string::npos) << c.name << "\n" << log;
        EXPECT_NE(task(1), nullptr) << c.name;
        EXPECT_EQ(task(2), nullptr) << c.name;
        EXPECT_NE(task(3), nullptr) << c.name;
    }
}

struct EmptyingFile {
    const char* name;
    std::string text;
    bool exists;         // false: no file at all
    const char* logged;  // "" when nothing at all may be logged
};

TEST_F(LevelTaskTest, FilesThatLeaveTheTableEmpty) {
    const EmptyingFile cases[] = {
        {"root object", "{\"Level\": 1}", true, ""},
        {"root number", "16", true, ""},
        {"empty array", "[]", true, ""},
        {"not JSON", "[{\"Level\": 1,", true, "get json data err!"},
        {"empty file", "", true, "get json data err!"},
        {"missing", "", false, "get json data err!"},
        {"trailing bytes", "[] []", true, "get json data err!"},
        {"deeply nested", std::string(200000, '[') + std::string(200000, ']'), true,
         "get json data err!"},
    };
    for (const EmptyingFile& c : cases) {
        load("[" + Element(1) + "]");
        ASSERT_NE(task(1), nullptr);
        std::filesystem::remove(m_resources.file("Date/Task.json"));
        const std::string log = c.exists ? load(c.text) : read();
        EXPECT_EQ(task(1), nullptr) << c.name;
        if (*c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
            EXPECT_NE(log.find("Task.json"), std::string::npos) << c.name << "\n" << log;
        } else {
            EXPECT_EQ(log, "") << c.name;
        }
    }
}

}  // namespace

namespace {

// Frames between two steps of a fruit moving at `interval` seconds per step, at 60 frames a
// second: the step runs on the frame whose gathered time reaches the interval.
int FramesPerStep(float interval) {
    float tick = 0.f;
    int frames = 1;
    while (!PeriodicStep(tick, 1.f / 60.f, interval)) ++frames;
    return frames;
}

// The shipped table: levels 1 to 16 with thresholds in order and above nothing scored, and
// difficulty rising level by level. Harder means fruit that step no less often and no fewer
// bombs, and at least one of: steps more often, more bombs, or the same bombs in less time.
// No two levels share a fruit speed, and only one steps every frame: every interval up to a
// frame's length gives the same motion, frame for frame. Within a step band the interval only
// shapes the frames between steps, so it may go up or down from one level to the next.
TEST(ShippedTasks, SixteenLevelsOfRisingDifficulty) {
    std::ifstream in(std::string(PELMORA_SOURCE_DIR) + "/resources/Date/Task.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    testing::internal::CaptureStderr();
    const std::vector<eng::RefPtr<CurTask>> tasks = CLevelTask::TasksFromText(text, "Task.json");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(tasks.size(), 16u);
    int everyFrame = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const CurTask& task = *tasks[i];
        EXPECT_EQ(task.m_iLevel, int(i) + 1);
        EXPECT_LT(0, task.m_iOneStar) << task.m_iLevel;
        EXPECT_LT(task.m_iOneStar, task.m_iTwoStar) << task.m_iLevel;
        EXPECT_LT(task.m_iTwoStar, task.m_iThreeStar) << task.m_iLevel;
        everyFrame += FramesPerStep(task.m_fSpeed) == 1;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(task.m_fSpeed, tasks[j]->m_fSpeed)
                << "levels " << j + 1 << " and " << task.m_iLevel << " share a speed";
        if (i == 0) continue;
        const CurTask& before = *tasks[i - 1];
        const int frames = FramesPerStep(task.m_fSpeed);
        const int framesBefore = FramesPerStep(before.m_fSpeed);
        EXPECT_LE(frames, framesBefore) << task.m_iLevel;
        EXPECT_GE(task.m_iBombNum, before.m_iBombNum) << task.m_iLevel;
        const bool denserBombs = task.m_iBombNum > 0 && task.m_iBombNum == before.m_iBombNum &&
                                 task.m_fTime < before.m_fTime;
        EXPECT_TRUE(frames < framesBefore || task.m_iBombNum > before.m_iBombNum || denserBombs)
            << "level " << task.m_iLevel << " is no harder than level " << before.m_iLevel;
    }
    EXPECT_EQ(everyFrame, 1) << "levels that step every frame play alike";
}

}  // namespace
