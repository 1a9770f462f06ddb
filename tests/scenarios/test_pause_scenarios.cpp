// The pause screen through the real executable: the play scene's pause button stops the game
// under the pause screen; resume goes on from there, replay starts the same game again, and back
// leads to the select screen of the mode (classic: the mode select, level: the level select)
// with the menu music and nothing stored. Only its own buttons can be touched; the sound settings
// open over it, and Escape closes the topmost of the two.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

// The stored results of play (score, best, stars, pass level), without what the mode select
// stores on its own: the daily reward's day, its time and the items it gives.
std::string PlayResults(const rapidjson::Value& dump) {
    std::string out;
    for (const auto& m : dump["store"].GetObject()) {
        const std::string key = m.name.GetString();
        if (key == "PlayerTime" || key == "SignDay" || key.rfind("Item_", 0) == 0) continue;
        out += key + "=" + (m.value.IsInt() ? std::to_string(m.value.GetInt()) : "?") + " ";
    }
    return out;
}

class PauseScenario : public ScenarioTest {
protected:
    PauseScenario() : ScenarioFixture("pelmora-pause") {}

    // A game of `start` under way for a second, paused, dumped, swiped across for a second and
    // dumped again, then `after`.
    Outcome paused(const std::string& start, const std::string& after) {
        const std::string begin =
            start == "classic" ? kCloseOffer : std::string(kCloseOffer) + kTapHint;
        const std::string script = begin + "autoplay on\nwait 1\nautoplay off\n" + kPause +
                                   "dump\nswipe 100 200 900 400 1\ndump\n" + after;
        return runScript(script, Launch().from(start));
    }
};

TEST_F(PauseScenario, ThePauseScreenHoldsTheGameAndResumeGoesOnFromThere) {
    Outcome run =
        paused("level:1", "press PauseScene/PauseCancel.png\nframes 1\ndump\nwait 1\ndump\n");
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    const rapidjson::Value& up = run.lines[0];
    const rapidjson::Value& later = run.lines[1];
    EXPECT_TRUE(up["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(HasNode(up, "CPauseScene"));
    EXPECT_DOUBLE_EQ(later["level"]["time_left"].GetDouble(), up["level"]["time_left"].GetDouble())
        << "the level clock stands still behind the pause screen";
    EXPECT_GT(up["play"]["objects"].Size(), 0u);
    EXPECT_TRUE(later["play"]["objects"] == up["play"]["objects"])
        << "fruit in the air stand still, and the swipe over the screen cut none of them";
    EXPECT_EQ(later["play"]["score"].GetInt(), up["play"]["score"].GetInt());
    EXPECT_EQ(later["play"]["blade"]["points"].GetInt(), 0) << "no blade drawn";
    // Only the pause screen's own buttons can be touched: not the pause button, nor the items.
    std::vector<std::string> pressable;
    for (const auto& b : up["buttons"].GetArray()) pressable.push_back(b["image"].GetString());
    std::sort(pressable.begin(), pressable.end());
    EXPECT_EQ(pressable,
              (std::vector<std::string>{"GameMenu/GameExit.png", "GameMenu/Settle.png",
                                        "PauseScene/PauseCancel.png", "PauseScene/Restart.png"}));

    const rapidjson::Value& resumed = run.lines[2];
    EXPECT_FALSE(resumed["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(HasNode(resumed, "CPauseScene"));
    EXPECT_STREQ(resumed["scene"].GetString(), "CGameMain");
    EXPECT_LT(run.lines[3]["level"]["time_left"].GetDouble(),
              resumed["level"]["time_left"].GetDouble())
        << "the clock runs on";
}

TEST_F(PauseScenario, ReplayStartsTheSameGameAgainBehindItsOffer) {
    Outcome run = paused("level:1", "press PauseScene/Restart.png\nframes 1\nwait 1.2\ndump\n");
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    const rapidjson::Value& again = run.lines[2];
    EXPECT_STREQ(again["scene"].GetString(), "CGameMain");
    EXPECT_EQ(again["globals"]["g_iLevel"].GetInt(), 1);
    EXPECT_TRUE(again["globals"]["g_nPause"].GetBool()) << "a new game is built paused";
    EXPECT_FALSE(HasNode(again, "CPauseScene"));
    EXPECT_TRUE(HasNode(again, "AdvScene"));
    EXPECT_EQ(again["play"]["score"].GetInt(), 0);
    EXPECT_EQ(again["audio"]["music"].GetInt(), 1);
}

TEST_F(PauseScenario, EscapeDuringPlayPausesAndEscapeAgainResumes) {
    Outcome run = paused("classic",
                         "press PauseScene/PauseCancel.png\nframes 1\nkey escape\n"
                         "frames 1\ndump\nkey escape\nframes 1\ndump\n");
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    EXPECT_TRUE(HasNode(run.lines[2], "CPauseScene"));
    EXPECT_TRUE(run.lines[2]["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(HasNode(run.lines[3], "CPauseScene"));
    EXPECT_FALSE(run.lines[3]["globals"]["g_nPause"].GetBool());
}

struct BackCase {
    const char* start;
    const char* scene;
};

class PauseBack : public PauseScenario, public ::testing::WithParamInterface<BackCase> {};

TEST_P(PauseBack, LeadsToTheSelectScreenOfTheModeWithTheMenuMusicAndStoresNothing) {
    const BackCase& c = GetParam();
    Outcome run = paused(c.start, "press GameMenu/GameExit.png\nframes 1\nwait 1.2\ndump\n");
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    const rapidjson::Value& before = run.lines[0];
    const rapidjson::Value& back = run.lines[2];
    EXPECT_STREQ(back["scene"].GetString(), c.scene);
    EXPECT_FALSE(back["globals"]["g_nPause"].GetBool());
    EXPECT_EQ(back["audio"]["music"].GetInt(), 0);
    EXPECT_EQ(PlayResults(back), PlayResults(before)) << "no score, best, stars or pass level";
}

INSTANTIATE_TEST_SUITE_P(Modes, PauseBack,
                         ::testing::Values(BackCase{"classic", "CGameSelect"},
                                           BackCase{"level:1", "CLevelSelect"}),
                         [](const ::testing::TestParamInfo<BackCase>& info) {
                             return std::string(info.param.scene);
                         });

// Escape closes the topmost popup: first the panel, then the pause screen (as resume).
TEST_F(PauseScenario, TheSoundSettingsOpenOverThePauseScreenAndEscapeClosesOneAtATime) {
    Outcome run = paused("classic",
                         "press GameMenu/Settle.png\nframes 1\ndump\n"
                         // The topmost of the four choices: music off.
                         "press MusicScene/Button.png 1\nframes 1\n"
                         "key escape\nframes 1\ndump\nkey escape\nframes 1\ndump\n");
    ASSERT_EQ(run.lines.size(), 5u) << run.err;
    const rapidjson::Value& open = run.lines[2];
    EXPECT_TRUE(HasNode(open, "MusicSetting"));
    EXPECT_TRUE(HasNode(open, "CPauseScene"));
    const rapidjson::Value& closed = run.lines[3];
    EXPECT_FALSE(HasNode(closed, "MusicSetting"));
    EXPECT_TRUE(HasNode(closed, "CPauseScene"));
    EXPECT_TRUE(closed["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(closed["audio"]["music_off"].GetBool());
    const rapidjson::Value& resumed = run.lines[4];
    EXPECT_FALSE(HasNode(resumed, "CPauseScene"));
    EXPECT_FALSE(resumed["globals"]["g_nPause"].GetBool());
    EXPECT_TRUE(resumed["audio"]["music_off"].GetBool()) << "the switch outlives the panel";
}

}  // namespace
