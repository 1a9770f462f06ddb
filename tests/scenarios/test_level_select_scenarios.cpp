// The level select through the real executable, reached as a player reaches it from a level
// game: the end screen's back button. A shut level flashes the hint and the screen stays; the
// pages turn past 30 points of drag and spring back below; an open level starts its game.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

const char* const kWindow = "640x360";
// A level 1 game left alone until its clock runs out, then back to the level select.
const char* const kToLevelSelect =
    "wait 0.4\npress BuyScene/Cancel.png\nframes 1\npress GameMain/Hint.png\nframes 1\n"
    "wait 64\nwait 0.4\npress BuyScene/Cancel.png\nframes 1\n"
    "press GameMenu/GameExit.png\nwait 1.2\n";

// Where the page arrow on the shown page stands (x of its touch area's centre); the other
// page's arrow lies outside the window.
double ArrowX(const rapidjson::Value& dump) {
    const double W = dump["design"]["w"].GetDouble();
    for (const auto& b : dump["buttons"].GetArray()) {
        const bool arrow = b["image"].IsString() &&
                           std::strcmp(b["image"].GetString(), "LevelSelect/GoNext.png") == 0;
        if (arrow && b["x"].GetDouble() >= 0 && b["x"].GetDouble() <= W) return b["x"].GetDouble();
    }
    ADD_FAILURE() << "no page arrow can be pressed";
    return NAN;
}

// Whether a dump's button lies at least partly inside the dump's visible area.
bool OnScreen(const rapidjson::Value& dump, const rapidjson::Value& button) {
    const rapidjson::Value& v = dump["visible"];
    const double x0 = v["x"].GetDouble(), y0 = v["y"].GetDouble();
    const double x1 = x0 + v["w"].GetDouble(), y1 = y0 + v["h"].GetDouble();
    const double halfW = button["w"].GetDouble() / 2, halfH = button["h"].GetDouble() / 2;
    const double x = button["x"].GetDouble(), y = button["y"].GetDouble();
    return x + halfW > x0 && x - halfW < x1 && y + halfH > y0 && y - halfH < y1;
}

int Count(const rapidjson::Value& dump, const char* image) {
    int n = 0;
    for (const auto& b : dump["buttons"].GetArray())
        n += b["image"].IsString() && std::strcmp(b["image"].GetString(), image) == 0;
    return n;
}

class LevelSelectScenario : public ScenarioTest {
protected:
    LevelSelectScenario() : ScenarioFixture("pelmora-levelselect") {}
    Outcome play(const std::string& script) {
        return runScript(script, Launch().from("level:1").in(kWindow));
    }
};

TEST_F(LevelSelectScenario, AShutLevelHintsThePagesTurnPastThirtyPointsAndAnOpenLevelPlays) {
    // y = 30: below the buttons, on the page itself.
    Outcome run = play(std::string(kToLevelSelect) +
                       "dump\n"
                       "press LevelSelect/WaitPlaySelect.png\nframes 1\ndump\nwait 2.1\ndump\n"
                       "swipe 500 30 480 30 0.2\nwait 0.5\ndump\n"
                       "swipe 500 30 470 30 0.2\nwait 0.5\ndump\n"
                       "swipe 470 30 500 30 0.2\nwait 0.5\n"
                       "press LevelSelect/ToPlaySelect.png\nwait 1.2\ndump\n");
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    const rapidjson::Value& select = run.lines[0];
    ASSERT_STREQ(select["scene"].GetString(), "CLevelSelect");
    const double W = select["design"]["w"].GetDouble();
    EXPECT_NEAR(ArrowX(select), W / 2 + 420, 1.0) << "page 0, its arrow on the right";
    int open = 0, shut = 0;
    for (const auto& b : select["buttons"].GetArray()) {
        if (!b["image"].IsString()) continue;
        open += std::strcmp(b["image"].GetString(), "LevelSelect/ToPlaySelect.png") == 0;
        shut += std::strcmp(b["image"].GetString(), "LevelSelect/WaitPlaySelect.png") == 0;
    }
    EXPECT_EQ(open, 1) << "a fresh start: level 1 alone is open";
    EXPECT_EQ(shut, 7);

    const rapidjson::Value& hinted = run.lines[1];
    EXPECT_STREQ(hinted["scene"].GetString(), "CLevelSelect");
    EXPECT_TRUE(HasNode(hinted, "GameHint"));
    EXPECT_EQ(hinted["globals"]["g_iLevel"], select["globals"]["g_iLevel"]);
    EXPECT_TRUE(hinted["audio"]["sounding"].Empty()) << "no click";
    EXPECT_FALSE(HasNode(run.lines[2], "GameHint")) << "gone after two seconds";
    EXPECT_STREQ(run.lines[2]["scene"].GetString(), "CLevelSelect");

    EXPECT_NEAR(ArrowX(run.lines[3]), W / 2 + 420, 1.0) << "20 points spring back";
    EXPECT_NEAR(ArrowX(run.lines[4]), W / 2 - 420, 1.0) << "30 points turn to page 1";

    const rapidjson::Value& game = run.lines[5];
    EXPECT_STREQ(game["scene"].GetString(), "CGameMain");
    EXPECT_EQ(game["globals"]["g_iLevel"].GetInt(), 1);
}

// The page view holds both pages side by side; the one not shown lies outside the window, where no
// finger reaches. The dump leaves its buttons out, and press finds only the arrow on screen; a
// press of the other page's arrow stops the script with status 3 and says where it lies.
TEST_F(LevelSelectScenario, OnlyButtonsOnScreenAreListedAndPressed) {
    Outcome run =
        play(std::string(kToLevelSelect) + "dump\npress LevelSelect/GoNext.png\nwait 0.5\ndump\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    const double W = run.lines[0]["design"]["w"].GetDouble();
    for (const rapidjson::Document& dump : run.lines) {
        for (const auto& b : dump["buttons"].GetArray())
            EXPECT_TRUE(OnScreen(dump, b))
                << (b["image"].IsString() ? b["image"].GetString() : "null") << " at x "
                << b["x"].GetDouble();
        EXPECT_EQ(Count(dump, "LevelSelect/GoNext.png"), 1);
    }
    EXPECT_NEAR(ArrowX(run.lines[0]), W / 2 + 420, 1.0) << "page 0's arrow";
    EXPECT_NEAR(ArrowX(run.lines[1]), W / 2 - 420, 1.0) << "it turned to page 1";

    Outcome outside =
        runAnyExit(std::string(kToLevelSelect) + "press LevelSelect/GoNext.png 2\ndump\n",
                   Launch().from("level:1").in(kWindow).withOwnData());
    EXPECT_EQ(outside.exitCode, 3) << outside.err;
    EXPECT_NE(outside.err.find("press: 'LevelSelect/GoNext.png' lies wholly outside the visible "
                               "area (its touch area x "),
              std::string::npos)
        << outside.err;
    EXPECT_NE(outside.err.find("; 1 on screen; pressable now: "), std::string::npos) << outside.err;
    EXPECT_TRUE(outside.lines.empty()) << "the script stops at the press";
}

}  // namespace
