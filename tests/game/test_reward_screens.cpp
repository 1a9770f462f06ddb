// The sign-in screen and the store: their layouts on a 960 x 640 area and on a wide one, the
// marks for the days taken (none, one, all seven, and a stored day beyond the cycle), the store's
// grants (one gift per press, the layer staying open), and what both popups share: a click and
// the layer gone on close, and nothing under them reachable while they are up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/settings_store.h"
#include "engine/ui/pressables.h"
#include "records/PlayerProp.h"
#include "rewards/CGameTime.h"
#include "rewards/GameStore.h"
#include "rewards/GiftManage.h"
#include "rewards/SignScreen.h"
#include "screens/ThisTouch.h"
#include "screens_test_fixture.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;

constexpr const char* kMark = "SignDay/GetProp.png";
constexpr const char* kBuy = "GameStore/Buy.png";
constexpr const char* kClose = "SignDay/Cancel.png";

class RewardScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The settings store is one shared instance, so it is closed before each test writes its
        // own values and again in TearDown. Otherwise a sign-in day or an item count from one test
        // could change what the next one sees.
        store()->close();  // an empty store in memory
        image("GameMenu/GameMenuBg.png", 960, 640);
        image("LevelSelect/SelectRect.png", 720, 440);
        image("SignDay/Sign.png", 400, 100);
        image("GameStore/Store.png", 400, 100);
        // The grid in the layout test leaves room for this size unscaled: columns are 193 apart
        // and rows 160, against pictures of 180 x 150.
        for (int n = 1; n <= 7; ++n) image("SignDay/Day_" + std::to_string(n) + ".png", 180, 150);
        image(kMark, 180, 150);
        for (int n = 1; n <= 6; ++n)
            image("GameStore/Prop_" + std::to_string(n) + ".png", 170, 160);
        image(kBuy, 200, 90);
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        store()->close();
    }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    // The day is written before the layer is created, because the tests read getSignDay and the
    // marks right after this call. The scene holds the layer from addChild on, so a test that
    // takes the layer off again keeps its own RefPtr.
    SignScreen* showSign(int storedDay) {
        store()->setIntegerForKey(CGameTime::kSignDayKey, storedDay);
        SignScreen* layer = SignScreen::create();
        EXPECT_NE(layer, nullptr);
        m_scene->addChild(layer, 10);
        return layer;
    }
    GameStore* showStore() {
        GameStore* layer = GameStore::create();
        EXPECT_NE(layer, nullptr);
        m_scene->addChild(layer, 10);
        return layer;
    }
    // The single sprite of `file` directly under `layer`.
    static eng::Sprite* picture(eng::Node* layer, const std::string& file) {
        // Fetching the whole list makes a picture drawn twice fail just like a missing one. Both
        // cases return null, so a caller can stop before using the sprite.
        std::vector<eng::Sprite*> found = spritesOf(layer, file);
        EXPECT_EQ(found.size(), 1u) << file;
        return found.size() == 1 ? found.front() : nullptr;
    }

    eng::Scene* m_scene = nullptr;
};

// 16:9: the visible width (1138) is not the 960 the background is drawn for.
class WideRewardScreensTest : public RewardScreensTest {
protected:
    // With the design height of 640, the scale is 720 / 640 = 1.125 and the visible width is 1280
    // / 1.125 = 1137.8.
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
};

// --- Sign-in screen ---

TEST_F(RewardScreensTest, SignScreenLaysOutTheSevenDaysInTwoRows) {
    SignScreen* layer = showSign(0);
    // Measured from the centre (480, 320), the upper row sits 90 above with steps of 193 starting
    // at -289, and the lower row 70 below at -193, 0 and 193. The wide-window test checks the same
    // offsets for days 1 and 7.
    const eng::Vec2 days[7] = {{191.f, 410.f}, {384.f, 410.f}, {577.f, 410.f}, {770.f, 410.f},
                               {287.f, 250.f}, {480.f, 250.f}, {673.f, 250.f}};
    for (int d = 1; d <= 7; ++d) {
        SCOPED_TRACE(d);
        eng::Node* day = layer->getChildByTag(d);
        ASSERT_NE(day, nullptr);
        // The node found by tag must be the very sprite found by file name, so a day tagged with
        // another day's picture fails even if its position is right.
        EXPECT_EQ(day, picture(layer, "SignDay/Day_" + std::to_string(d) + ".png"));
        EXPECT_TRUE(Near(day->getPosition(), days[d - 1]));
        EXPECT_EQ(day->getLocalZOrder(), 3);
    }
    struct Row {
        const char* file;
        eng::Vec2 at;
        int z;
    };
    for (const Row& row : {Row{"GameMenu/GameMenuBg.png", {480.f, 320.f}, 1},
                           Row{"LevelSelect/SelectRect.png", {480.f, 320.f}, 2},
                           Row{"SignDay/Sign.png", {480.f, 570.f}, 3}}) {
        SCOPED_TRACE(row.file);
        eng::Sprite* sprite = picture(layer, row.file);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(Near(sprite->getPosition(), row.at));
        EXPECT_EQ(sprite->getLocalZOrder(), row.z);
    }
    eng::MenuItemSprite* close = item(layer, kClose);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(Near(centreOf(close), {880.f, 540.f}));
    // The order is read from the button's parent menu, since the button's own z-order would only
    // rank it inside that menu.
    EXPECT_EQ(close->getParent()->getLocalZOrder(), 5);
}

TEST_F(RewardScreensTest, SignScreenMarksEveryDayTakenAndNoMore) {
    struct Case {
        int stored;
        int marks;
    };
    // A store changed outside the game may hold a day beyond the cycle: seven marks, no crash.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{4, 4}, Case{7, 7}, Case{9, 7}, Case{-2, 0}}) {
        SCOPED_TRACE("SignDay " + std::to_string(c.stored));
        eng::RefPtr<SignScreen> layer = showSign(c.stored);
        // The getter hands back the stored number as it is, 9 and -2 included. Only the count of
        // marks is held between 0 and 7.
        EXPECT_EQ(layer->getSignDay(), c.stored);
        std::vector<eng::Sprite*> marks = spritesOf(layer.get(), kMark);
        // Fatal on a mismatch, because the loop below indexes `marks` up to the expected count. It
        // also relies on the marks being listed in day order.
        ASSERT_EQ(marks.size(), size_t(c.marks));
        for (int j = 1; j <= c.marks; ++j) {
            EXPECT_TRUE(Near(marks[j - 1]->getPosition(), layer->getChildByTag(j)->getPosition()))
                << "mark " << j;
            EXPECT_EQ(marks[j - 1]->getLocalZOrder(), 4) << "over the day pictures";
        }
        // Each case puts a new layer on the same scene, so the old one is taken off first and the
        // popups don't pile up.
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(WideRewardScreensTest, BothScreensScaleTheBackgroundAndCentreOnTheVisibleWidth) {
    const eng::Size v = m_director->getVisibleSize();
    // At a visible width of 960 the background scale would be 1 and the centre 480, so the checks
    // below could not tell a scaled layout from a fixed one.
    ASSERT_GT(v.width, 961.f);
    eng::RefPtr<SignScreen> sign = showSign(1);
    eng::RefPtr<GameStore> shop = showStore();
    for (eng::Node* layer :
         {static_cast<eng::Node*>(sign.get()), static_cast<eng::Node*>(shop.get())}) {
        eng::Sprite* background = picture(layer, "GameMenu/GameMenuBg.png");
        ASSERT_NE(background, nullptr);
        EXPECT_FLOAT_EQ(background->getScale(), v.width / 960.f);
        EXPECT_TRUE(Near(background->getPosition(), {v.width / 2.f, v.height / 2.f}));
        EXPECT_TRUE(
            Near(centreOf(item(layer, kClose)), {v.width / 2.f + 400.f, v.height / 2.f + 220.f}));
    }
    EXPECT_TRUE(Near(sign->getChildByTag(1)->getPosition(),
                     {v.width / 2.f - 289.f, v.height / 2.f + 90.f}));
    EXPECT_TRUE(Near(sign->getChildByTag(7)->getPosition(),
                     {v.width / 2.f + 193.f, v.height / 2.f - 70.f}));
}

// --- Store ---

TEST_F(RewardScreensTest, StoreLaysOutSixItemsEachWithItsBuyButtonBelow) {
    GameStore* layer = showStore();
    const eng::Vec2 buttons[6] = {{280.f, 370.f}, {480.f, 370.f}, {680.f, 370.f},
                                  {280.f, 170.f}, {480.f, 170.f}, {680.f, 170.f}};
    std::vector<eng::MenuItemSprite*> buys;
    // Fills `buys` with the buttons showing this picture. The loop below pairs entry n - 1 with
    // item n, which the tag check confirms.
    itemsShowing(layer, kBuy, buys);
    ASSERT_EQ(buys.size(), 6u);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        eng::MenuItemSprite* buy = buys[size_t(n - 1)];
        EXPECT_EQ(buy->getTag(), n) << "built in item order";
        EXPECT_TRUE(Near(centreOf(buy), buttons[n - 1]));
        // Each button alone in its menu, above the pictures.
        ASSERT_NE(buy->getParent(), nullptr);
        EXPECT_EQ(buy->getParent()->getChildrenCount(), 1u);
        EXPECT_EQ(buy->getParent()->getLocalZOrder(), 3);
        // Drawn at 0.6 about its centre, at 0.4 while pressed.
        EXPECT_FLOAT_EQ(buy->getNormalImage()->getScale(), 0.6f);
        EXPECT_FLOAT_EQ(buy->getSelectedImage()->getScale(), 0.4f);
        eng::Sprite* prop = picture(layer, "GameStore/Prop_" + std::to_string(n) + ".png");
        ASSERT_NE(prop, nullptr);
        // Each picture is centred 80 above its button, so item 1's is at (280, 450).
        EXPECT_TRUE(Near(prop->getPosition(), buttons[n - 1] + eng::Vec2(0.f, 80.f)));
        EXPECT_EQ(prop->getLocalZOrder(), 2);
    }
    EXPECT_TRUE(Near(picture(layer, "GameStore/Store.png")->getPosition(), {480.f, 570.f}));
    EXPECT_TRUE(Near(centreOf(item(layer, kClose)), {880.f, 540.f}));
}

TEST_F(RewardScreensTest, EachPressOfABuyButtonGrantsItsItemsGiftAndTheStoreStaysOpen) {
    // Gift 6 stands for item 2; a second line shows that every line of the gift is given.
    std::filesystem::create_directories(m_resources.path() + "/Date");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before initialize() is called.
    std::ofstream(m_resources.path() + "/Date/gift.json")
        << R"([{"id": 6, "name": "Double Score", "prop": [{"id": 2, "num": 3}, {"id": 5, "num": 1}]},
              {"id": 5, "name": "Extra Life", "prop": [{"id": 1, "num": 3}]}])";
    GiftManage::ResetInstance();
    PlayerProp::ResetInstance();
    // A starting stock other than 0 shows that a grant adds to what the player has instead of
    // replacing it. It has to be stored before ReadProp loads the counts.
    store()->setIntegerForKey("Item_2", 4);
    GiftManage::getInstance()->initialize();
    PlayerProp::getInstance()->ReadProp();

    eng::RefPtr<GameStore> layer = showStore();
    std::vector<eng::MenuItemSprite*> buys;
    itemsShowing(layer.get(), kBuy, buys);
    ASSERT_EQ(buys.size(), 6u);
    // Entry 1 is item 2. The point is taken once, so all three taps land on the same spot.
    const eng::Vec2 second = centreOf(buys[1]);
    const eng::LogLevel level = eng::getLogLevel();
    // The stock lines are looked for in the log, so Info is switched on before the capture starts.
    // The old level is put back afterwards for later tests.
    eng::setLogLevel(eng::LogLevel::Info);
    testing::internal::CaptureStderr();
    for (int press = 0; press < 3; ++press) {
        tap(second.x, second.y);
        frame();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    eng::setLogLevel(level);

    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(2), 4 + 3 * 3);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(5), 3 * 1);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(1), 0) << "only gift 6 was granted";
    EXPECT_EQ(store()->getIntegerForKey("Item_2"), 13);
    EXPECT_EQ(store()->getIntegerForKey("Item_5"), 3);
    // Each press lists the stock as it was before its grant.
    EXPECT_NE(log.find("id = 2, num = 10"), std::string::npos) << log;
    // Stock of item 2 goes 4, 7, 10, 13. The third press lists 10, so a 13 in the log would mean
    // the list was written after the grant.
    EXPECT_EQ(log.find("id = 2, num = 13"), std::string::npos) << log;
    EXPECT_TRUE(clicked()) << "the store's buttons click like every other";
    EXPECT_EQ(layer->getParent(), m_scene);
}

// --- What both popups share ---

class RewardPopupTest : public RewardScreensTest,
                        public ::testing::WithParamInterface<const char*> {
protected:
    eng::Node* showPopup() {
        // Wrapped in std::string so that the text is compared; two const char* values would
        // compare as addresses.
        if (std::string(GetParam()) == "SignScreen") return showSign(3);
        return showStore();
    }
};

TEST_P(RewardPopupTest, GuardsWhatLiesBeneathUntilClosedWithAClick) {
    int pressed = 0;
    eng::MenuItemSprite* beneath = ThisTouch::getInstance()->createFrameMenu(
        "GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    beneath->setCallback([&pressed](eng::Ref*) { ++pressed; });
    beneath->setPosition(40.f, 40.f);  // clear of every picture and button of both layers
    m_scene->addChild(eng::Menu::create(beneath, nullptr), 5);
    // Closing takes the layer off the scene, so this reference keeps it alive for the getParent
    // check afterwards.
    eng::RefPtr<eng::Node> layer = showPopup();
    frame();

    tap(40.f, 40.f);
    frame();
    // A finger that lands on the layer's empty part and slides onto the button beneath.
    down(480.f, 20.f);
    move(40.f, 40.f);
    up(40.f, 40.f);
    frame();
    EXPECT_EQ(pressed, 0);

    press(layer.get(), kClose);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(layer->getParent(), nullptr);
    // The same tap that counted nothing earlier now counts once, which proves the popup was
    // blocking it and the tap had not simply missed the button.
    tap(40.f, 40.f);
    frame();
    EXPECT_EQ(pressed, 1) << "the screen beneath answers again at once";
}

TEST_P(RewardPopupTest, TheBackKeyClosesIt) {
    eng::RefPtr<eng::Node> layer = showPopup();
    frame();
    // Closes the popup without a touch, through the lookup of the topmost close button, so that
    // lookup has to find the button of either layer.
    EXPECT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_EQ(layer->getParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, RewardPopupTest, ::testing::Values("SignScreen", "GameStore"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Uses the class name as the test's suffix in place of the default
                             // index. Such names must be unique and hold only letters, digits and
                             // underscores.
                             return std::string(info.param);
                         });

}  // namespace
