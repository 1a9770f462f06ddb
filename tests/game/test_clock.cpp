// The level clock: its texts (blanks around the colon only before the first count), one count
// per second of unpaused play, game over at 0 or less, time added showing at the next count, the
// suspension of the slow-fruit item, and the clock of a level without a task record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/GlobalState.h"
#include "engine/base/log.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/scene.h"
#include "game_test_fixture.h"
#include "levels/CLevelTask.h"
#include "status/GetPlayTime.h"

namespace {

using game_test::GameTest;
using game_test::Near;

// A level without a task record (none is loaded in these tests): its clock starts at 60 s.
constexpr int kLevel = 7;

class ClockTest : public GameTest {
protected:
    // 4:3, so the visible height (720) is not the design height of 640.
    eng::Size windowSize() const override { return {1024.f, 768.f}; }

    void SetUp() override {
        GameTest::SetUp();
        image("fonts/GameScore.png", 17 * 11, 29);
        CLevelTask::ResetInstance();  // no task records
        g_iLevel = kLevel;
        m_logLevel = eng::getLogLevel();
        eng::setLogLevel(eng::LogLevel::Info);
        testing::internal::CaptureStderr();
        m_clock = GetPlayTime::getInstance();
        m_madeLog = testing::internal::GetCapturedStderr();
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(m_clock, 3);
        run(scene);
        g_nPause = false;
    }
    void TearDown() override {
        eng::setLogLevel(m_logLevel);
        GameTest::TearDown();
    }

    // Frames of play for `seconds` of game time.
    void play(float seconds) { frame(int(seconds * 60.f + 0.5f)); }

    GetPlayTime* m_clock = nullptr;
    std::string m_madeLog;  // what making the clock wrote to the log
    eng::LogLevel m_logLevel = eng::LogLevel::Info;
};

TEST_F(ClockTest, ALevelWithoutATaskStartsAtSixtySecondsAtTheTopRight) {
    EXPECT_NE(m_madeLog.find("level 7 has no task record; its clock starts at 60 seconds"),
              std::string::npos)
        << m_madeLog;
    EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), 60.f);
    EXPECT_EQ(m_clock->getTimeText(), "1 : 00");
    EXPECT_FALSE(m_clock->getGameOver());

    ASSERT_EQ(m_clock->getChildrenCount(), 1u);
    auto* label = dynamic_cast<eng::LabelAtlas*>(m_clock->getChildren().front());
    ASSERT_NE(label, nullptr);
    const eng::Size visible = m_director->getVisibleSize();
    // "1 : 00" is two glyphs wider than "m:ss", which starts 100 points from the right edge:
    // it ends where "m:ss" will end, inside the screen.
    EXPECT_TRUE(Near(label->getPosition(), {visible.width - 134.f, visible.height - 50.f}));
    EXPECT_EQ(label->getLocalZOrder(), 3);
    EXPECT_EQ(label->getContentSize(), eng::Size(6 * 17, 29)) << "17 x 29 glyphs, blanks too";
    m_clock->CountDown();
    EXPECT_EQ(m_clock->getTimeText(), "0:59");
    EXPECT_TRUE(Near(label->getPosition(), {visible.width - 100.f, visible.height - 50.f}));
}

// Counts are driven with one-second frames: each frame of 1 s or more is exactly one count.
TEST_F(ClockTest, TextsAndGameOverCountByCount) {
    struct Case {
        float limit;  // seconds the level starts with
        int counts;   // counts run
        const char* text;
        bool over;
    } const cases[] = {
        {60.f, 0, "1 : 00", false},
        {60.f, 1, "0:59", false},
        {60.f, 59, "0:01", false},
        {60.f, 60, "0:00", true},
        {90.f, 1, "1:29", false},
        {90.f, 29, "1:01", false},
        {90.f, 30, "1:00", false},
        {90.f, 89, "0:01", false},
        {90.f, 90, "0:00", true},
        // 60.5: 0:59 from 59.5, then 0:00 at 0.5 still playing, over at -0.5 (shown as 0:00).
        {60.5f, 1, "0:59", false},
        {60.5f, 60, "0:00", false},
        {60.5f, 61, "0:00", true},
        {605.f, 1, "10:04", false},
    };
    eng::setLogLevel(eng::LogLevel::Error);  // each new clock logs its missing task
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " s, " << c.counts << " counts");
        newGame();
        m_clock = GetPlayTime::getInstance();
        // Before the first count the clock shows its start text, whatever was added.
        m_clock->AddGameTime(c.limit - GetPlayTime::kNoTaskTime);
        for (int i = 0; i < c.counts; ++i) m_clock->update(1.f);
        EXPECT_EQ(m_clock->getTimeText(), c.text);
        EXPECT_EQ(m_clock->getGameOver(), c.over);
        EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), c.limit - float(c.counts));
    }
}

TEST_F(ClockTest, OneCountPerSecondOfPlayAndNoneWhilePaused) {
    play(0.5f);
    EXPECT_EQ(m_clock->getTimeText(), "1 : 00");
    play(0.6f);
    EXPECT_EQ(m_clock->getTimeText(), "0:59");

    g_nPause = true;
    play(5.f);
    EXPECT_EQ(m_clock->getTimeText(), "0:59") << "no count while paused";
    g_nPause = false;
    play(1.1f);
    EXPECT_EQ(m_clock->getTimeText(), "0:58");

    // A long frame is one count, not several: the gathered time goes back to 0.
    m_clock->update(2.5f);
    EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), 57.f);
}

TEST_F(ClockTest, AddedTimeShowsAtTheNextCount) {
    for (int i = 0; i < 18; ++i) m_clock->update(1.f);
    ASSERT_EQ(m_clock->getTimeText(), "0:42");
    m_clock->AddGameTime(15.f);
    EXPECT_EQ(m_clock->getTimeText(), "0:42");
    m_clock->update(1.f);
    EXPECT_EQ(m_clock->getTimeText(), "0:56");
}

TEST_F(ClockTest, SuspendedTheTickStillRestartsSoOnlyTheWholeSecondsAreLost) {
    play(0.5f);
    m_clock->pauseTime(true);
    play(3.f);  // the counts due at 1, 2 and 3 s pass without counting
    EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), 60.f);
    EXPECT_EQ(m_clock->getTimeText(), "1 : 00");
    m_clock->pauseTime(false);
    play(0.4f);
    EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), 60.f);
    play(0.2f);  // the count due at 4 s: the tick kept its rhythm through the suspension
    EXPECT_FLOAT_EQ(m_clock->getTimeLeft(), 59.f);

    // Suspended at the end: no game over while the clock stands.
    m_clock->AddGameTime(-58.f);
    m_clock->pauseTime(true);
    for (int i = 0; i < 5; ++i) m_clock->update(1.f);
    EXPECT_FALSE(m_clock->getGameOver());
    m_clock->pauseTime(false);
    m_clock->update(1.f);
    EXPECT_TRUE(m_clock->getGameOver());
}

TEST_F(ClockTest, ALevelStartsFromTheTimeLimitOfItsTask) {
    std::filesystem::create_directories(m_resources.path() + "/Date");
    std::ofstream(m_resources.path() + "/Date/Task.json")
        << R"([{"Level": 1, "Time": 90, "One_Star": 1, "Two_Star": 2, "Three_Star": 3,)"
        << R"( "Bomb_Num": 0, "Speed": 0.02},)"
        << R"( {"Level": 2, "Time": 60.5, "One_Star": 1, "Two_Star": 2, "Three_Star": 3,)"
        << R"( "Bomb_Num": 0, "Speed": 0.02}])";
    CLevelTask::ResetInstance();
    CLevelTask::getInstance()->ReadFile("Date/Task.json");
    struct Case {
        int level;
        const char* first;  // the creation text
        const char* next;   // after one count
    } const cases[] = {{1, "1 : 30", "1:29"}, {2, "1 : 00", "0:59"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        g_iLevel = c.level;
        newGame();
        GetPlayTime* clock = GetPlayTime::getInstance();
        EXPECT_EQ(clock->getTimeText(), c.first);
        clock->update(1.f);
        EXPECT_EQ(clock->getTimeText(), c.next);
    }
    CLevelTask::ResetInstance();
}

TEST_F(ClockTest, TheClassicClockHasNoTimeAndNeverEnds) {
    g_iLevel = 0;
    newGame();
    testing::internal::CaptureStderr();
    GetPlayTime* clock = GetPlayTime::getInstance();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("task record"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(clock->getTimeLeft(), 0.f);
    EXPECT_EQ(clock->getTimeText(), "0 : 00");
    frame(120);  // made but not in the scene: it never runs
    EXPECT_FALSE(clock->getGameOver());
    EXPECT_FLOAT_EQ(clock->getTimeLeft(), 0.f);
}

}  // namespace
