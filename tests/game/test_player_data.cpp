// PlayerData: the progress store's load rule, its setters' arithmetic, and saves that write
// every level.
#include <gtest/gtest.h>

#include <string>

#include "records/PlayerData.h"
#include "tests/game/records_test_fixture.h"

namespace {

using records_test::Pairs;
using records_test::RecordsTest;

// Builds the store key of one level's record, so Key("Level_", 3) gives "Level_3".
std::string Key(const char* prefix, int level) {
    return prefix + std::to_string(level);
}

TEST_F(RecordsTest, AFirstStartOpensLevelOneAndWritesItAtOnce) {
    PlayerData* data = PlayerData::getInstance();
    data->init();
    EXPECT_EQ(data->getScore(), 0);
    EXPECT_EQ(data->getPassLevel(), 1);
    for (int level = 1; level <= 16; ++level) {
        EXPECT_EQ(data->findLevelData(level), 0);
        EXPECT_EQ(data->findStarNum(level), 0);
    }
    // The whole store is compared, so the zeros read above must come from memory: init() writes
    // the missing pass level and no key for a level without a record.
    EXPECT_EQ(onDisk(), (Pairs{{"Pass_Level", 1}}));
}

TEST_F(RecordsTest, InitTakesStoredValuesAsTheyAre) {
    seed({{"Max_Score", 80},
          {"Pass_Level", 7},
          {"Level_3", 120},
          {"LevelStar_3", 2},
          {"Level_16", 9},
          {"LevelStar_16", 3},
          {"Level_17", 55}});
    PlayerData* data = PlayerData::getInstance();
    data->init();
    EXPECT_EQ(data->getScore(), 80);
    EXPECT_EQ(data->getPassLevel(), 7);
    EXPECT_EQ(data->findLevelData(3), 120);
    EXPECT_EQ(data->findStarNum(3), 2);
    EXPECT_EQ(data->findLevelData(16), 9);
    EXPECT_EQ(data->findStarNum(16), 3);
    EXPECT_EQ(data->findLevelData(17), 0);  // only levels 1 to 16 have records
    // A stored pass level above zero must survive init(), which puts 1 there only when the value
    // is missing, zero or negative.
    EXPECT_EQ(onDisk("Pass_Level"), 7);
}

TEST_F(RecordsTest, APassLevelOfZeroOrLessBecomesOneOnDiskToo) {
    // The last value is the smallest int. It is written as a subtraction because 2147483648 does
    // not fit an int, and the list needs elements of one type.
    for (int stored : {0, -3, -2147483647 - 1}) {
        seed({{"Pass_Level", stored}});
        // Each round needs a fresh instance, so that init() is judged by the value just seeded and
        // not by what the round before left in memory.
        PlayerData::ResetInstance();
        PlayerData::getInstance()->init();
        EXPECT_EQ(PlayerData::getInstance()->getPassLevel(), 1) << stored;
        EXPECT_EQ(onDisk("Pass_Level"), 1) << stored;
    }
}

struct PassCase {
    int passLevel, level, stars, expected;
};

// The pass level rises by one when the stars are at least 2 and the level is not below it, up to
// 16. With pass level 5, level 7 and 2 stars give 6, not 8; level 4 with 2 stars leaves 5.
TEST_F(RecordsTest, SetPassLevelOpensAtMostOneLevelAndNeverPastSixteen) {
    const PassCase cases[] = {
        {5, 5, 2, 6}, {5, 5, 3, 6},    {5, 5, 1, 5},    {5, 5, 0, 5},    {5, 3, 3, 5}, {5, 4, 2, 5},
        {5, 7, 2, 6}, {15, 15, 3, 16}, {16, 16, 3, 16}, {16, 20, 2, 16}, {1, 1, 2, 2}, {1, 1, 4, 2},
    };
    for (const PassCase& c : cases) {
        seed({{"Pass_Level", c.passLevel}});
        PlayerData::ResetInstance();
        PlayerData* data = PlayerData::getInstance();
        data->init();
        data->SetPassLevel(c.level, c.stars);
        EXPECT_EQ(data->getPassLevel(), c.expected)
            << "pass " << c.passLevel << ", SetPassLevel(" << c.level << ", " << c.stars << ")";
        EXPECT_EQ(onDisk("Pass_Level"), c.passLevel) << "the setter wrote to the store";
    }
}

TEST_F(RecordsTest, BestScoresOnlyRiseWhileStarsFollowTheCaller) {
    seed({{"Max_Score", 80}, {"LevelStar_4", 3}});
    PlayerData* data = PlayerData::getInstance();
    // The seed has no pass level, so init() stores 1; that is why the last check of this test
    // lists the key.
    data->init();

    data->SetMaxScore(50);
    EXPECT_EQ(data->getScore(), 80);
    data->SetMaxScore(81);
    EXPECT_EQ(data->getScore(), 81);

    data->SetLevelData(3, 120);
    data->SetLevelData(3, 100);
    EXPECT_EQ(data->findLevelData(3), 120);
    data->SetStarNum(4, 1);
    EXPECT_EQ(data->findStarNum(4), 1);  // fewer stars than before are taken too

    // Level numbers without a record change nothing and read as 0.
    for (int level : {0, 17, -1}) {
        data->SetLevelData(level, 500);
        data->SetStarNum(level, 3);
        EXPECT_EQ(data->findLevelData(level), 0);
        EXPECT_EQ(data->findStarNum(level), 0);
    }
    // Nothing reached the store before a save.
    EXPECT_EQ(onDisk(), (Pairs{{"LevelStar_4", 3}, {"Max_Score", 80}, {"Pass_Level", 1}}));
}

TEST_F(RecordsTest, EachSaveWritesItsKeysForAllSixteenLevels) {
    seed({{"Level_5", 50}, {"LevelStar_5", 1}});
    PlayerData* data = PlayerData::getInstance();
    // Loading must come before the second seed: memory then holds 50 and 1 for level 5, and the
    // saves are expected to bring these back over 999.
    data->init();
    data->SetLevelData(3, 120);
    data->SetStarNum(3, 2);
    data->SetMaxScore(33);
    // Level 1 is the current pass level and 3 stars are enough, so it becomes 2 in memory.
    data->SetPassLevel(1, 3);
    // Someone else changes the file meanwhile: every save puts back what memory holds.
    seed({{"Level_5", 999}, {"Level_9", 7}, {"LevelStar_9", 3}});

    data->saveLevelData();
    for (int level = 1; level <= 16; ++level)
        EXPECT_EQ(onDisk(Key("Level_", level)), level == 3 ? 120 : level == 5 ? 50 : 0) << level;
    // The 3 seeded from outside stays until saveStarNum() overwrites it with the 0 in memory.
    EXPECT_EQ(onDisk("LevelStar_9"), 3) << "saveLevelData wrote the stars";

    data->saveStarNum();
    for (int level = 1; level <= 16; ++level)
        EXPECT_EQ(onDisk(Key("LevelStar_", level)), level == 3 ? 2 : level == 5 ? 1 : 0) << level;
    // Max_Score was never seeded here, and -12345 is what onDisk() gives for such a key. This
    // check has to run before saveMaxScore().
    EXPECT_EQ(onDisk("Max_Score"), -12345) << "only saveMaxScore writes the best score";

    data->saveMaxScore();
    data->savePassLevel();
    EXPECT_EQ(onDisk("Max_Score"), 33);
    EXPECT_EQ(onDisk("Pass_Level"), 2);
    EXPECT_EQ(onDisk("Level_17"), -12345);
}

}  // namespace
