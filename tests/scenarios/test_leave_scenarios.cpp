// Leaving a game from the pause screen on its very last step: a level paused with its last second
// running out, a classic game paused with its third miss on the way down. Resumed, each ends
// within a second and stores its result; left through back or replay, the old play scene goes
// on showing under the fade but plays no more, so nothing is stored and no level opens.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

// Frames between the pause and the step that would end the game: enough for the presses of
// the pause button and of the leaving button, well inside the 1 s fade that follows.
constexpr int kFramesToSpare = 30;

// The stored results of play: best classic score, pass level, each level's best and stars.
std::string PlayResults(const rapidjson::Value& dump) {
    std::string out;
    for (const auto& m : dump["store"].GetObject()) {
        const std::string key = m.name.GetString();
        if (key != "Max_Score" && key != "Pass_Level" && key.rfind("Level", 0) != 0) continue;
        out += key + "=" + (m.value.IsInt() ? std::to_string(m.value.GetInt()) : "?") + " ";
    }
    return out;
}

int Stored(const rapidjson::Value& dump, const char* key) {
    const rapidjson::Value& store = dump["store"];
    return store.HasMember(key) && store[key].IsInt() ? store[key].GetInt() : 0;
}

class LeaveScenario : public ScenarioTest {
protected:
    LeaveScenario() : ScenarioFixture("pelmora-leave") {}

    // Runs `script` on a new game of `start` with an empty store of its own.
    Outcome run(const std::string& start, const std::string& script) {
        return runScript(script, Launch().from(start).withOwnData());
    }

    // The script that plays a level game (the computer player slicing) up to the moment its
    // clock shows the last second, a little more than half of it gone, and pauses it there.
    std::string levelBrink(const std::string& start) {
        const std::string begin = std::string(kCloseOffer) + kTapHint;
        Outcome look = run(start, begin + "dump\n");
        if (look.lines.empty() || !look.lines[0]["level"]["task"].IsObject()) {
            ADD_FAILURE() << "no level task: " << look.out;
            return {};
        }
        // The clock counts whole seconds of play; the count that ends the game is the first
        // to take the time left to 0 or below.
        const double limit = look.lines[0]["level"]["task"]["time"].GetDouble();
        const int frames = int(std::ceil(limit)) * 60 - kFramesToSpare;
        return begin + "autoplay on\nframes " + std::to_string(frames) + "\nautoplay off\n" +
               kPause + "dump\n";
    }

    // The script that lets the first wave of a classic game fall (two misses), cuts one fruit
    // of the second wave and pauses the game shortly before the next fruit falls out.
    std::string classicBrink() {
        const std::string begin = std::string(kCloseOffer) + "wait 6\n";
        Outcome look = run("classic", begin + "dump\n");
        if (look.lines.empty()) return {};
        const rapidjson::Value& d = look.lines[0];
        EXPECT_EQ(d["play"]["misses"].GetInt(), 2) << "the first wave fell";
        const rapidjson::Value* first = nullptr;
        for (const auto& o : d["play"]["objects"].GetArray())
            if (o["visible"].GetBool() && o["kind"].GetInt() <= 8 &&
                (!first || o["x"].GetFloat() < (*first)["x"].GetFloat()))
                first = &o;
        if (!first) {
            ADD_FAILURE() << "no fruit in the air: " << look.out;
            return {};
        }
        // Straight up through it: the fruit of a wave fly side by side, so a stroke across
        // would take its neighbours too.
        const float x = (*first)["x"].GetFloat(), y = (*first)["y"].GetFloat();
        const std::string cut = begin + "swipe " + std::to_string(x) + " " +
                                std::to_string(y - 50.f) + " " + std::to_string(x) + " " +
                                std::to_string(y + 50.f) + " 0.1\n";

        std::string watch = cut;
        for (int i = 0; i < 180; ++i) watch += "frames 1\ndump\n";
        Outcome fall = run("classic", watch);
        int missFrame = 0;
        for (size_t i = 0; i < fall.lines.size() && missFrame == 0; ++i)
            if (fall.lines[i]["play"]["misses"].GetInt() >= 3) missFrame = int(i) + 1;
        if (missFrame <= kFramesToSpare) {
            ADD_FAILURE() << "no third miss in time after the cut (frame " << missFrame << ")";
            return {};
        }
        return cut + "frames " + std::to_string(missFrame - kFramesToSpare) + "\n" + kPause +
               "dump\n";
    }
};

struct LeaveCase {
    const char* name;
    const char* start;   // "classic" or "level:N"
    const char* button;  // pressed on the pause screen
    const char* scene;   // running a second later
    bool ends;           // the game reaches its end screen and stores its result
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveOnTheLastStep : public LeaveScenario, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveOnTheLastStep, OnlyAGameThatGoesOnStoresItsResult) {
    const LeaveCase& c = GetParam();
    const bool classic = std::strcmp(c.start, "classic") == 0;
    const std::string brink = classic ? classicBrink() : levelBrink(c.start);
    ASSERT_FALSE(brink.empty());
    Outcome r = run(c.start, brink + "press " + c.button + "\nframes 1\nwait 1.2\ndump\n");
    ASSERT_GE(r.lines.size(), 2u) << r.err;
    const rapidjson::Value& paused = r.lines[r.lines.size() - 2];
    const rapidjson::Value& after = r.lines.back();

    // Paused on the brink: play scored, nothing stored yet, the last step not taken.
    const int score = paused["play"]["score"].GetInt();
    EXPECT_GT(score, 0);
    EXPECT_TRUE(paused["globals"]["g_nPause"].GetBool());
    EXPECT_EQ(Stored(paused, "Max_Score"), 0);
    EXPECT_EQ(Stored(paused, "Pass_Level"), 1);
    if (classic) {
        EXPECT_EQ(paused["play"]["misses"].GetInt(), 2);
    } else {
        EXPECT_GT(paused["level"]["time_left"].GetDouble(), 0.0);
        EXPECT_LE(paused["level"]["time_left"].GetDouble(), 1.0);
        EXPECT_FALSE(paused["level"]["game_over"].GetBool());
    }

    EXPECT_STREQ(after["scene"].GetString(), c.scene);
    const char* endScreen = classic ? "ClassicEnd" : "CGameEnd";
    if (c.ends) {
        EXPECT_TRUE(HasNode(after, endScreen));
        // Against the final score: a combo window still open at the pause pays on regardless.
        EXPECT_EQ(Stored(after, classic ? "Max_Score" : "Level_1"),
                  after["play"]["score"].GetInt());
    } else {
        EXPECT_FALSE(HasNode(after, endScreen));
        EXPECT_EQ(PlayResults(after), PlayResults(paused))
            << "no score, best score, stars or pass level";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PauseScreen, LeaveOnTheLastStep,
    ::testing::Values(
        LeaveCase{"LevelResumed", "level:1", "PauseScene/PauseCancel.png", "CGameMain", true},
        LeaveCase{"LevelBack", "level:1", "GameMenu/GameExit.png", "CLevelSelect", false},
        LeaveCase{"LevelReplay", "level:1", "PauseScene/Restart.png", "CGameMain", false},
        LeaveCase{"ClassicResumed", "classic", "PauseScene/PauseCancel.png", "CGameMain", true},
        LeaveCase{"ClassicBack", "classic", "GameMenu/GameExit.png", "CGameSelect", false},
        LeaveCase{"ClassicReplay", "classic", "PauseScene/Restart.png", "CGameMain", false}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
