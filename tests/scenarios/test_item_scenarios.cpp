// The level clock and the item bar through the real executable: the clock's dump while a level
// game runs, and the item buttons pressed by their pictures.
//
// A level game is started without touching its hint: "LevelHint" marks the hint as gone for
// the play scene and "GameMain" resumes play (the hint picture stays up); a classic game as the
// play scenarios start theirs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "scenarios/test_play_harness.h"

namespace {

using Outcome = pelmora_process::Run;

// Both wait two frames first: the game's scene is there from the first frame on.
const std::string kStartLevel = "frames 2\npost AdvLayer\npost LevelHint\npost GameMain\n";
const std::string kStartClassic = "frames 2\n" + play_test::kStartPlay;

// The play scenarios' scratch folder, with games of either mode.
class ItemScenario : public play_test::PlayScenario {
protected:
    // Runs `script` on a game started with `start` ("classic" or "level:N"), with the data
    // folder `data` (kept between runs of one test). Fails the test unless it exits with 0.
    Outcome playGame(const std::string& start, const std::string& script,
                     const std::string& data = "data") {
        return runScript(script, scenario_test::Launch().from(start).with(
                                     {"--data-dir", (m_dir / data).string()}));
    }
};

TEST_F(ItemScenario, TheLevelDumpFollowsTheClockAndIsNullInAClassicGame) {
    Outcome run = playGame("level:1", kStartLevel + "dump\nwait 1.05\ndump\n");
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    const rapidjson::Value& before = run.lines[0]["level"];
    ASSERT_TRUE(before.IsObject()) << run.out;
    const rapidjson::Value& task = before["task"];
    // The level's time limit, or the clock's 60 s for a level without a task record.
    const float limit = task.IsObject() ? task["time"].GetFloat() : 60.f;
    if (task.IsObject()) {
        EXPECT_EQ(task["stars"].Size(), 3u);
        EXPECT_TRUE(task["bombs"].IsInt());
        EXPECT_GT(task["speed"].GetFloat(), 0.f);
    }
    EXPECT_FLOAT_EQ(before["time_left"].GetFloat(), limit);
    const int whole = int(limit);
    char first[16], next[16];
    std::snprintf(first, sizeof first, "%d : %02d", whole / 60, whole % 60);
    std::snprintf(next, sizeof next, "%d:%02d", int(limit - 1.f) / 60, int(limit - 1.f) % 60);
    EXPECT_STREQ(before["text"].GetString(), first);
    EXPECT_FALSE(before["game_over"].GetBool());

    const rapidjson::Value& after = run.lines[1]["level"];
    EXPECT_FLOAT_EQ(after["time_left"].GetFloat(), limit - 1.f);
    EXPECT_STREQ(after["text"].GetString(), next);

    Outcome classic = playGame("classic", kStartClassic + "dump\n");
    ASSERT_EQ(classic.lines.size(), 1u) << classic.err;
    EXPECT_TRUE(classic.lines[0]["level"].IsNull());
}

// The button of `item` on the bar in a tree dump, or null.
const rapidjson::Value* ItemButton(const rapidjson::Value& tree, int item) {
    const rapidjson::Value* bar = play_test::FindClass(tree, "CItemManage");
    if (!bar) return nullptr;
    for (const auto& menu : (*bar)["children"].GetArray())
        for (const auto& button : menu["children"].GetArray())
            if (std::strcmp(button["class"].GetString(), "eng::MenuItemSprite") == 0 &&
                button["tag"].GetInt() == item)
                return &button;
    return nullptr;
}

// "count" when the button shows its number, "add" when it shows its add mark (the last sprite
// added to it), "?" otherwise.
std::string Shows(const rapidjson::Value& button) {
    bool count = false, add = false;
    for (const auto& part : button["children"].GetArray()) {
        const std::string kind = part["class"].GetString();
        if (kind == "eng::LabelAtlas") count = part["visible"].GetBool();
        if (kind == "eng::Sprite") add = part["visible"].GetBool();
    }
    return count == add ? "?" : count ? "count" : "add";
}

// Item 2 (double score) on a classic game's bar: pressed with none, it is granted through gift 6
// (three of item 2); pressed again, it is spent and counts down.
TEST_F(ItemScenario, AnItemWithNoneIsGrantedThroughItsGiftThenSpentAndCountedDown) {
    const std::string pressDouble = "press GameItem/Item_2.png\n";
    Outcome run =
        playGame("classic", kStartClassic + "dump\ntree\n" + pressDouble +
                                "frames 2\ndump\ntree\n" + pressDouble + "dump\nwait 1.1\ndump\n");
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    const rapidjson::Value& start = run.lines[0]["items"];
    for (const auto& n : start["counts"].GetArray()) EXPECT_EQ(n.GetInt(), 0);
    const rapidjson::Value* button = ItemButton(run.lines[1], 2);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Shows(*button), "add");

    // Granted, and play goes on.
    const rapidjson::Value& granted = run.lines[2];
    EXPECT_EQ(granted["items"]["counts"][1].GetInt(), 3);
    ASSERT_TRUE(granted["store"].HasMember("Item_2")) << run.out;
    EXPECT_EQ(granted["store"]["Item_2"].GetInt(), 3);
    EXPECT_TRUE(granted["items"]["buffs"].ObjectEmpty()) << "the press itself applied nothing";
    EXPECT_FALSE(granted["items"]["no_item"].GetBool());
    EXPECT_FALSE(granted["globals"]["g_nPause"].GetBool());
    button = ItemButton(run.lines[3], 2);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Shows(*button), "count") << "the new count shows without another press";

    // Spent: applied at once, then one second off.
    const rapidjson::Value& spent = run.lines[4];
    EXPECT_EQ(spent["items"]["counts"][1].GetInt(), 2);
    ASSERT_TRUE(spent["store"].HasMember("Item_2")) << run.out;
    EXPECT_EQ(spent["store"]["Item_2"].GetInt(), 2);
    EXPECT_EQ(spent["globals"]["g_iCurTime"].GetInt(), 2);
    ASSERT_TRUE(spent["items"]["buffs"].HasMember("2")) << run.out;
    EXPECT_EQ(spent["items"]["buffs"]["2"].GetInt(), 15);
    ASSERT_TRUE(run.lines[5]["items"]["buffs"].HasMember("2")) << run.out;
    EXPECT_EQ(run.lines[5]["items"]["buffs"]["2"].GetInt(), 14);
}

}  // namespace
