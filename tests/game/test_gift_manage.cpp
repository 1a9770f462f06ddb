// GiftManage: the catalogue read from its JSON file, and the grant: which lines it gives, what
// it logs and stores, and the two notifications in their order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/services/file_utils.h"
#include "engine/services/notification_center.h"
#include "records/PlayerProp.h"
#include "rewards/GiftManage.h"
#include "tests/game/records_test_fixture.h"

namespace {

using records_test::Pairs;
using records_test::RecordsTest;

// The catalogue these tests grant from.
const char* const kCatalogue = R"([
  {"id": 3, "name": "Fruit Pack", "prop": [{"id": 1, "num": 2}, {"id": 4, "num": 1}]},
  {"id": 7, "name": "Slow Fruit", "prop": [{"id": 3, "num": 1}]},
  {"id": 8, "name": "Empty"},
  {"id": 9, "name": "Odd lines", "prop": [{"id": 9, "num": 4}, {"id": 5, "num": 1}, {"id": 5, "num": 2}]},
  {"id": 7, "name": "Second seven", "prop": [{"id": 6, "num": 50}]},
  {"id": 1, "name": "Huge", "prop": [{"id": 2, "num": 2147483647}]}
])";

class GiftTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        m_previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
        for (const char* name : {"AdvLayer", "GameMain"})
            center->addObserver(this, name, [this, name](eng::Ref*) {
                m_posted.push_back(name);
                m_item1OnDisk.push_back(onDisk("Item_1"));  // what the store holds by then
            });
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeAllObservers(static_cast<const void*>(this));
        eng::FileUtils::getInstance()->setResourceRoot(m_previousRoot);
        RecordsTest::TearDown();
    }
    // Date/gift.json holds `text`; the catalogue and the inventory are loaded.
    std::string load(const std::string& text) {
        std::filesystem::create_directories(m_resources.path() + "/Date");
        std::ofstream(m_resources.file("Date/gift.json"), std::ios::binary | std::ios::trunc)
            << text;
        eng::FileUtils::getInstance()->setResourceRoot(m_resources.path());
        testing::internal::CaptureStderr();
        GiftManage::getInstance()->initialize();
        if (PlayerProp::getInstance()->getPlayerProp().empty())
            PlayerProp::getInstance()->ReadProp();
        return testing::internal::GetCapturedStderr();
    }
    std::string grant(int gift) {
        m_posted.clear();
        m_item1OnDisk.clear();
        testing::internal::CaptureStderr();
        GiftManage::GrantGift(gift);
        return testing::internal::GetCapturedStderr();
    }
    int count(int item) const { return PlayerProp::getInstance()->FindPropNum(item); }

    test_support::TempDir m_resources{"pelmora-gifts"};
    std::string m_previousRoot;
    std::vector<std::string> m_posted;  // the notifications the grant posted, in order
    std::vector<int> m_item1OnDisk;     // item 1's stored count as each one was delivered
};

TEST_F(GiftTest, AnOfferGiftAddsEachLineStoresTheCountsThenPostsAdvLayerAndGameMain) {
    seed({{"Item_4", 5}});
    load(kCatalogue);
    const std::string log = grant(3);
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(count(4), 6);
    EXPECT_EQ(onDisk("Item_1"), 2);
    EXPECT_EQ(onDisk("Item_4"), 6);
    EXPECT_EQ(m_posted, (std::vector<std::string>{"AdvLayer", "GameMain"}));
    // The counts are on disk before anyone hears of the grant.
    EXPECT_EQ(m_item1OnDisk, (std::vector<int>{2, 2}));
    // The line break ends the number, so "2" cannot match the start of a longer one. The second
    // search starts where the first line was found, which also proves the order. Item 4 goes from
    // 5 to 6, yet its line must say 1.
    const size_t first = log.find("get prop1:2\n");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("get prop4:1\n", first), std::string::npos) << log;  // the amount added
}

// One grant into an empty inventory and what must follow. `after` is indexed from 0, so item n
// stands at n - 1.
struct GrantCase {
    int gift;
    std::vector<int> after;  // counts of items 1 to 6
    std::vector<std::string> posted;
    const char* logged;  // "" for nothing in particular
};

TEST_F(GiftTest, WhatEachGrantGivesAndPosts) {
    const std::vector<std::string> gameMain{"GameMain"};
    const std::vector<std::string> both{"AdvLayer", "GameMain"};
    // The log shows the amount of one line, not the total: gift 9 brings item 5 to 1 + 2 = 3,
    // while its second line logs 2.
    const GrantCase cases[] = {
        // Only the first gift numbered 7 counts; gifts above 4 post GameMain alone.
        {7, {0, 0, 1, 0, 0, 0}, gameMain, "get prop3:1"},
        {8, {0, 0, 0, 0, 0, 0}, gameMain, ""},  // no "prop": nothing given
        // A line for item 9 gives nothing; two lines for item 5 both add.
        {9, {0, 0, 0, 0, 3, 0}, gameMain, "get prop5:2"},
        // Numbers outside 1 to 10 are not even looked up.
        {0, {0, 0, 0, 0, 0, 0}, gameMain, ""},
        {11, {0, 0, 0, 0, 0, 0}, gameMain, ""},
        {-4, {0, 0, 0, 0, 0, 0}, gameMain, ""},
        // Numbers the catalogue lacks give nothing but post as usual.
        {2, {0, 0, 0, 0, 0, 0}, both, "no this gift"},
        {10, {0, 0, 0, 0, 0, 0}, gameMain, "no this gift"},
        // A count at the top of the range stays there.
        {1, {0, 2147483647, 0, 0, 0, 0}, both, ""},
    };
    for (const GrantCase& c : cases) {
        // `after` holds totals, not increases, so every case needs counts that start at zero and a
        // store of its own.
        freshStore("gift" + std::to_string(c.gift) + ".db");
        load(kCatalogue);
        const std::string log = grant(c.gift);
        // Adding 2147483647 twice would overflow an int; the count must stay at that value. The
        // second grant clears the recorded posts first, so one pair is still what is expected.
        if (c.gift == 1) grant(1);  // a second huge grant must not wrap round
        for (int item = 1; item <= 6; ++item)
            EXPECT_EQ(count(item), c.after[item - 1]) << "gift " << c.gift << ", item " << item;
        EXPECT_EQ(m_posted, c.posted) << "gift " << c.gift;
        if (*c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.gift << "\n" << log;
        }
        // Tells "never looked up" from "looked up and not found": gift 11 must not log the
        // message, while gift 10, in range but not in the catalogue, must.
        if (c.gift < 1 || c.gift > 10) {
            EXPECT_EQ(log.find("no this gift"), std::string::npos) << c.gift << "\n" << log;
        }
    }
}

TEST_F(GiftTest, GiftsAndLinesWithoutAValidIdOrNameAreSkippedAndNamed) {
    const std::string log = load(R"([
      {"name": "No number", "prop": [{"id": 1, "num": 1}]},
      {"id": 5, "prop": [{"id": 1, "num": 1}]},
      {"id": 6, "name": 6},
      {"id": "7", "name": "Number as text"},
      {"id": 8, "name": "Good", "prop": [{"num": 3}, {"id": 2, "num": "3"}, {"id": 3, "num": 1}, 4]},
      {"id": 9, "name": "Prop not a list", "prop": {"id": 1, "num": 1}},
      "gift"
    ])");
    for (const char* line :
         {"gift 0: \"id\" is missing", "gift 1: \"name\" is missing",
          "gift 2: \"name\" is not a string", "gift 3: \"id\" is not an integer",
          "gift 4: prop line 0: \"id\" is missing",
          "gift 4: prop line 1: \"num\" is not an integer", "gift 4: prop line 3 is not an object",
          "gift 5: \"prop\" is not an array", "gift 6 is not an object"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    testing::internal::CaptureStderr();
    for (int id : {5, 6, 7}) EXPECT_EQ(GiftManage::getInstance()->getGiftToId(id), nullptr) << id;
    testing::internal::GetCapturedStderr();
    const GiftDate* good = GiftManage::getInstance()->getGiftToId(8);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->m_sName, "Good");
    ASSERT_EQ(good->getProp().size(), 1u);
    EXPECT_EQ(good->getProp()[0]->m_iPropId, 3);
    ASSERT_NE(GiftManage::getInstance()->getGiftToId(9), nullptr);
    EXPECT_TRUE(GiftManage::getInstance()->getGiftToId(9)->getProp().empty());
}

TEST_F(GiftTest, ACatalogueThatIsNotAListIsEmptyAndGrantsStillPost) {
    for (const char* text : {"{\"id\": 3, \"name\": \"x\"}", "[{\"id\": 3,", ""}) {
        const std::string log = load(text);
        // True when the text does not open with a brace. The first text is valid JSON of the wrong
        // shape (found at 0), so it must not log a data error; the cut-off list finds its brace at
        // 1 and must.
        const bool broken = std::string(text).find('{') != 0;
        EXPECT_EQ(log.find("this json data error!") != std::string::npos, broken) << text << log;
        const std::string granted = grant(3);
        EXPECT_NE(granted.find("no this gift"), std::string::npos) << text;
        EXPECT_EQ(m_posted, (std::vector<std::string>{"AdvLayer", "GameMain"}));
    }
}

// The shipped catalogue: gifts 1 to 4 are the offers' bundles, 5 to 10 three of one item each.
TEST(ShippedGifts, GiftsOneToTenHoldWhatTheScreensPromise) {
    std::ifstream in(std::string(PELMORA_SOURCE_DIR) + "/resources/Date/gift.json");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    testing::internal::CaptureStderr();
    const std::vector<eng::RefPtr<GiftDate>> gifts = GiftManage::GiftsFromText(text, "gift.json");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    using Lines = std::vector<std::pair<int, int>>;
    const std::vector<std::pair<const char*, Lines>> expected = {
        {"Starter Pack", {{1, 2}, {2, 1}}},
        {"Level Pack", {{5, 1}, {6, 1}, {3, 1}}},
        {"Fruit Pack", {{2, 1}, {4, 1}, {1, 1}}},
        {"Comeback Pack", {{1, 2}, {3, 1}}},
        {"Extra Life x3", {{1, 3}}},
        {"Double Score x3", {{2, 3}}},
        {"Slow Fruit x3", {{3, 3}}},
        {"Bomb Shield x3", {{4, 3}}},
        {"Extra Fruit x3", {{5, 3}}},
        {"Extra Time x3", {{6, 3}}},
    };
    ASSERT_EQ(gifts.size(), expected.size());
    for (size_t i = 0; i < gifts.size(); ++i) {
        EXPECT_EQ(gifts[i]->m_iGiftId, int(i) + 1);
        EXPECT_EQ(gifts[i]->m_sName, expected[i].first);
        Lines lines;
        for (const eng::RefPtr<PropDate>& line : gifts[i]->getProp())
            lines.emplace_back(line->m_iPropId, line->m_iPropNum);
        EXPECT_EQ(lines, expected[i].second) << "gift " << i + 1;
    }
}

}  // namespace
