// The main menu and the mode select through the real executable, from a fresh start: the way to
// a classic game and the way back (the daily reward and the store have scenarios of their own).
// Each test has its own data folder, so every run starts with nothing stored.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

// The gift offer that covers each menu, closed once its picture has grown (0.3 s).
// From the main menu to the mode select with its buttons built and its offer closed: start, the
// loading screen until its pictures are in and a second more, and the 1.5 s fade (the buttons
// come a second after the mode select is made, during the fade).
// A fresh start gets the daily reward at that first mode select: the sign-in screen lies under
// the offer and is closed after it.
const char* const kCloseSign = "press SignDay/Cancel.png\nframes 1\n";
const std::string kToModeSelect = std::string(kCloseOffer) +
                                  "press GameMenu/GameState.png\nsettle\nwait 2.7\n" + kCloseOffer +
                                  kCloseSign;

class MenuScenario : public ScenarioTest {
protected:
    MenuScenario() : ScenarioFixture("pelmora-menus") {}

    // Runs `script` from the game's normal start (the main menu).
    Outcome run(const std::string& script) { return runScript(script, Launch().in("640x360")); }
};

TEST_F(MenuScenario, StartLeadsThroughTheModeSelectIntoAClassicGame) {
    Outcome r =
        run("frames 1\ndump\n" + std::string(kCloseOffer) +
            "press GameMenu/GameState.png\nframes 1\ndump\n"
            // Every picture in, then a second on the loading screen before the 1.5 s fade.
            "settle\nframes 1\nwait 0.9\ndump\nwait 0.2\ndump\nwait 1.3\ndump\nwait 0.3\ndump\n" +
            kCloseOffer + kCloseSign +
            "press GameSelect/Classian.png\nframes 1\ndump\nwait 1.1\ndump\n");
    ASSERT_EQ(r.lines.size(), 8u) << r.err;
    const rapidjson::Value& menu = r.lines[0];
    EXPECT_STREQ(menu["scene"].GetString(), "CGameMenu");
    EXPECT_EQ(menu["audio"]["music"].GetInt(), 0);
    EXPECT_TRUE(HasNode(menu, "AdvScene")) << "the menu opens under a gift offer";

    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE("loading " + std::to_string(i));
        EXPECT_STREQ(r.lines[i]["scene"].GetString(), "CGameMenu");
        EXPECT_TRUE(HasNode(r.lines[i], "CGameLoading"));
        EXPECT_EQ(r.lines[i]["buttons"].Size(), 0u) << "the loading screen takes every touch";
    }
    EXPECT_STREQ(r.lines[3]["scene"].GetString(), "transition");
    EXPECT_STREQ(r.lines[4]["scene"].GetString(), "transition");
    const rapidjson::Value& select = r.lines[5];
    EXPECT_STREQ(select["scene"].GetString(), "CGameSelect");
    EXPECT_TRUE(HasNode(select, "AdvScene")) << "its buttons come with a gift offer";
    EXPECT_EQ(select["globals"]["g_iLevel"].GetInt(), -1);

    EXPECT_STREQ(r.lines[6]["scene"].GetString(), "transition");
    const rapidjson::Value& game = r.lines[7];
    EXPECT_STREQ(game["scene"].GetString(), "CGameMain");
    EXPECT_EQ(game["globals"]["g_iLevel"].GetInt(), -1) << "a classic game";
}

TEST_F(MenuScenario, BackFromTheModeSelectBuildsAFreshMainMenu) {
    Outcome r = run("frames 1\n" + kToModeSelect +
                    "press GameMenu/GameExit.png\nframes 1\ndump\nwait 1.1\ndump\n" + kCloseOffer +
                    "press GameMenu/Settle.png\nframes 1\ndump\n");
    ASSERT_EQ(r.lines.size(), 3u) << r.err;
    EXPECT_STREQ(r.lines[0]["scene"].GetString(), "transition");
    const rapidjson::Value& menu = r.lines[1];
    EXPECT_STREQ(menu["scene"].GetString(), "CGameMenu");
    EXPECT_EQ(menu["audio"]["music"].GetInt(), 0);
    EXPECT_TRUE(HasNode(menu, "AdvScene")) << "a new offer with the new menu";
    EXPECT_TRUE(HasNode(r.lines[2], "MusicSetting")) << "its settings button opens the sound panel";
}

}  // namespace
