// The end screens, the level hint and the gift offer through the real executable: a classic game
// that ends on its misses, keeps its best and is replayed; the level game held behind its hint;
// what closing the play scene's offer does in each mode. Runs of one test share a data folder,
// so a later run sees what an earlier one stored.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scenarios/scenario_test.h"

namespace {

using namespace scenario_test;

const char* const kWindow = "480x320";
// Once the offer's picture has grown (0.3 s), as a player would wait for it.
const char* const kReplay = "press GameEnd/ReStare.png\nframes 1\n";
const char* const kNextLevel = "press GameEnd/NextLevel.png\nframes 1\n";

int Stored(const rapidjson::Value& dump, const char* key) {
    const rapidjson::Value& store = dump["store"];
    return store.HasMember(key) ? store[key].GetInt() : -1;
}

class ScreensScenario : public ScenarioTest {
protected:
    ScreensScenario() : ScenarioFixture("pelmora-screens") {}

    // Runs `script` on a game of `start` ("classic", "level:N") with the test's data folder.
    Outcome play(const std::string& start, const std::string& script) {
        return runScript(script, Launch().from(start).in(kWindow));
    }

    // A classic game played by the autoplayer for `seconds`, then left alone until the misses
    // end it: the end screen, then the end screen without its offer.
    Outcome classicGame(double seconds, const std::string& after = "") {
        return play("classic", std::string(kCloseOffer) + "autoplay on\nwait " +
                                   std::to_string(seconds) + "\nautoplay off\nwait 12\ndump\n" +
                                   kCloseOffer + "dump\n" + after);
    }
};

TEST_F(ScreensScenario, AClassicGameEndsOnItsMissesKeepsABetterBestOnlyAndReplays) {
    Outcome first = classicGame(8, std::string(kReplay) + "wait 1.2\ndump\n");
    ASSERT_EQ(first.lines.size(), 3u) << first.err;
    const rapidjson::Value& end = first.lines[0];
    ASSERT_TRUE(end["end"].IsObject()) << "the end screen shows";
    EXPECT_STREQ(end["end"]["kind"].GetString(), "classic");
    const int best = end["end"]["score"].GetInt();
    EXPECT_GT(best, 0);
    EXPECT_EQ(end["end"]["best"].GetInt(), best) << "the best includes this game";
    EXPECT_TRUE(end["end"]["stars"].IsNull());
    EXPECT_TRUE(end["end"]["new_best"].GetBool()) << "the first game sets a best";
    EXPECT_EQ(Stored(end, "Max_Score"), best);
    EXPECT_TRUE(HasNode(end, "AdvScene")) << "gift 4 is offered over it";
    EXPECT_FALSE(HasNode(first.lines[1], "AdvScene"));

    const rapidjson::Value& replay = first.lines[2];
    EXPECT_STREQ(replay["scene"].GetString(), "CGameMain");
    EXPECT_TRUE(replay["end"].IsNull());
    EXPECT_FALSE(replay["globals"]["g_bGameEnd"].GetBool());
    EXPECT_EQ(replay["globals"]["g_iLevel"].GetInt(), -1);
    EXPECT_EQ(replay["play"]["score"].GetInt(), 0);
    EXPECT_TRUE(HasNode(replay, "AdvScene")) << "a new game, built behind its own offer";

    // A shorter game scores less: nothing is stored, and the best shown is the stored one.
    Outcome second = classicGame(3);
    ASSERT_EQ(second.lines.size(), 2u) << second.err;
    const rapidjson::Value& worse = second.lines[0];
    ASSERT_TRUE(worse["end"].IsObject());
    EXPECT_LT(worse["end"]["score"].GetInt(), best);
    EXPECT_EQ(worse["end"]["best"].GetInt(), best);
    EXPECT_FALSE(worse["end"]["new_best"].GetBool());
    EXPECT_EQ(Stored(worse, "Max_Score"), best);
}

TEST_F(ScreensScenario, ClosingThePlaySceneOfferStartsAClassicGameButNotALevelGame) {
    Outcome classic = play("classic", "frames 1\ndump\n" + std::string(kCloseOffer) + "dump\n");
    ASSERT_EQ(classic.lines.size(), 2u) << classic.err;
    EXPECT_TRUE(classic.lines[0]["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(classic.lines[1]["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(HasNode(classic.lines[1], "AdvScene"));

    // A level game waits behind its hint: nothing is thrown until the hint is tapped.
    Outcome level = play(
        "level:1", std::string(kCloseOffer) + "wait 2\ndump\n" + kTapHint + "dump\nwait 2\ndump\n");
    ASSERT_EQ(level.lines.size(), 3u) << level.err;
    const rapidjson::Value& behindHint = level.lines[0];
    EXPECT_TRUE(behindHint["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(HasNode(behindHint, "AdvScene"));
    EXPECT_TRUE(HasNode(behindHint, "GameHint"));
    EXPECT_EQ(behindHint["play"]["objects"].Size(), 0u);
    EXPECT_FALSE(level.lines[1]["globals"]["g_nPause"].GetBool());
    EXPECT_FALSE(HasNode(level.lines[1], "GameHint"));
    EXPECT_GT(level.lines[2]["play"]["objects"].Size(), 0u) << "the first wave is up";
}

TEST_F(ScreensScenario, ALevelGameCountsDownToItsEndScreenEarnsItsStarsAndOpensTheNextLevel) {
    Outcome probe = play("level:1", "frames 1\ndump\n");
    ASSERT_EQ(probe.lines.size(), 1u) << probe.err;
    const rapidjson::Value& task = probe.lines[0]["level"]["task"];
    ASSERT_TRUE(task.IsObject()) << "level 1 has a task record";
    const double limit = task["time"].GetDouble();
    const int twoStars = task["stars"][1].GetInt();

    const std::string half = std::to_string(limit / 2);
    // The clock counts whole seconds of play; a few more let the last count come.
    const std::string spare = std::to_string(2 + limit / 20);
    Outcome game = play("level:1", std::string(kCloseOffer) + "wait 1\ndump\n" + kTapHint +
                                       "autoplay on\nwait " + half + "\ndump\nwait " + half +
                                       "\nwait " + spare + "\nautoplay off\ndump\n" + kCloseOffer +
                                       kNextLevel + "wait 1.2\ndump\n");
    ASSERT_EQ(game.lines.size(), 4u) << game.err;
    const rapidjson::Value& behindHint = game.lines[0];
    EXPECT_TRUE(behindHint["globals"]["g_nPause"].GetBool());
    EXPECT_DOUBLE_EQ(behindHint["level"]["time_left"].GetDouble(), limit) << "no count yet";
    const double halfway = game.lines[1]["level"]["time_left"].GetDouble();
    EXPECT_LT(halfway, limit);
    EXPECT_GT(halfway, 0.0);

    const rapidjson::Value& end = game.lines[2];
    ASSERT_TRUE(end["end"].IsObject()) << "the clock ran out";
    EXPECT_STREQ(end["end"]["kind"].GetString(), "level");
    const int score = end["end"]["score"].GetInt();
    EXPECT_GE(score, twoStars);
    EXPECT_GE(end["end"]["stars"].GetInt(), 2);
    EXPECT_EQ(end["end"]["best"].GetInt(), 0) << "the best as it was before the game";
    EXPECT_TRUE(end["end"]["new_best"].GetBool());
    EXPECT_EQ(Stored(end, "Level_1"), score);
    EXPECT_EQ(Stored(end, "LevelStar_1"), end["end"]["stars"].GetInt());
    EXPECT_EQ(Stored(end, "Pass_Level"), 2);

    const rapidjson::Value& next = game.lines[3];
    EXPECT_STREQ(next["scene"].GetString(), "CGameMain");
    EXPECT_EQ(next["globals"]["g_iLevel"].GetInt(), 2);
    EXPECT_TRUE(next["end"].IsNull());

    // The next run finds level 2 open and shows level 1's best on its end screen.
    Outcome later = play("level:1", std::string(kCloseOffer) + kTapHint + "wait " +
                                        std::to_string(limit) + "\nwait " + spare + "\ndump\n" +
                                        kCloseOffer + kNextLevel + "wait 1.2\ndump\n");
    ASSERT_EQ(later.lines.size(), 2u) << later.err;
    EXPECT_EQ(Stored(later.lines[0], "Pass_Level"), 2);
    EXPECT_EQ(later.lines[0]["end"]["best"].GetInt(), score);
    EXPECT_EQ(Stored(later.lines[0], "Level_1"), score) << "a worse game stores nothing";
    EXPECT_FALSE(later.lines[0]["end"]["new_best"].GetBool());
    EXPECT_EQ(later.lines[1]["globals"]["g_iLevel"].GetInt(), 2)
        << "next level leads on to the open level 2 even without a star";
    Outcome second = play("level:2", "frames 1\ndump\n");
    ASSERT_EQ(second.lines.size(), 1u) << second.err;
    EXPECT_EQ(second.lines[0]["globals"]["g_iLevel"].GetInt(), 2);
    EXPECT_EQ(Stored(second.lines[0], "Pass_Level"), 2);
}

}  // namespace
