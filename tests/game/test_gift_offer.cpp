// The gift offer: its layout and grow-in, what closing it does to the pause in each kind of
// screen, accepting (the grant, then the offer gone), one "AdvLayer" for every offer, the
// observer gone with the layer, and the guard over what lies beneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"
#include "engine/ui/pressables.h"
#include "records/PlayerProp.h"
#include "rewards/AdvScene.h"
#include "rewards/GiftManage.h"
#include "screens/ThisTouch.h"
#include "screens_test_fixture.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;

// Puts gift offers into running scenes and presses their buttons through the screen fixture.
// offer() builds and shows one, grown() lets its picture reach full size, and only then do the
// tests press anything. The pause, the level and the end of the game are globals that closing an
// offer depends on, so tests set them before they close one. A test that examines an offer after
// it has left its scene holds it in a RefPtr, since the scene's own hold is gone by then.
class GiftOfferTest : public ScreensTest {
protected:
    // Shows a scene holding an offer of `gift`, as the screens that offer one do.
    AdvScene* offer(int gift, eng::Scene* scene = nullptr) {
        // Without a scene given, a new one is made and run; a caller passing its own must have run
        // it already.
        if (!scene) {
            scene = eng::Scene::create();
            run(scene);
        }
        AdvScene* layer = AdvScene::create();
        EXPECT_NE(layer, nullptr);
        layer->addAdvScene(gift);
        scene->addChild(layer, 10);
        return layer;
    }
    // The cast rounds down, so one more frame is added to be past the end of the growth at 60
    // frames a second.
    void grown() { frame(int(AdvScene::kGrowTime * 60.f) + 1); }
};

// A wide window: the backdrop's scale W / 960 differs from 1.
class WideGiftOfferTest : public GiftOfferTest {
protected:
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
};

TEST_F(WideGiftOfferTest, PictureGrowsInOverAThirdOfASecondCarryingItsButtons) {
    const eng::Size win = m_director->getWinSize();
    const eng::Vec2 centre{win.width / 2.f, win.height / 2.f};
    AdvScene* layer = offer(3);
    eng::Sprite* picture = layer->getGiftPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(spritesOf(layer, "BuyScene/Gift_3.png").size(), 1u);
    std::vector<eng::Sprite*> backdrop = spritesOf(layer, "PauseScene/PauseScene.png");
    ASSERT_EQ(backdrop.size(), 1u);
    EXPECT_TRUE(Near(backdrop[0]->getPosition(), centre));
    EXPECT_FLOAT_EQ(backdrop[0]->getScale(), win.width / 960.f);
    EXPECT_TRUE(Near(picture->getPosition(), centre));
    // No frame has run yet, so this is the scale the growth starts from.
    EXPECT_FLOAT_EQ(picture->getScale(), 0.1f);

    // An even growth from 0.1 to 1 is at 0.55 halfway; the band around it leaves room for a
    // frame's difference.
    frame(9);  // halfway
    EXPECT_GT(picture->getScale(), 0.4f);
    EXPECT_LT(picture->getScale(), 0.7f);
    // Nineteen frames in all, about 0.32 s, by which time the scale must be exactly 1.
    frame(10);
    EXPECT_FLOAT_EQ(picture->getScale(), 1.f);
    // Full size: the buttons stand where the picture's own coordinates put them.
    EXPECT_TRUE(Near(centreOf(item(layer, "BuyScene/Buy.png")), centre + eng::Vec2(320.f, 85.f)));
    EXPECT_TRUE(
        Near(centreOf(item(layer, "BuyScene/Cancel.png")), centre + eng::Vec2(-370.f, 5.f)));
}

// The globals as they stand when the offer is closed, and the pause expected afterwards. `name`
// becomes part of the test's name, so it must be unique and free of spaces and punctuation.
struct CloseCase {
    const char* name;
    int level;
    bool gameEnded;
    bool pausedAfter;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CloseCase; without
// it a failure would print the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingAnOffer : public GiftOfferTest, public ::testing::WithParamInterface<CloseCase> {};

// The pause is lifted only when the level is 0 or less and the game has not ended. Level 4 in play
// stays paused, and so does an ended game of either kind.
TEST_P(ClosingAnOffer, StartsOnlyAClassicGameStillBeingSetUp) {
    const CloseCase& c = GetParam();
    g_iLevel = c.level;
    g_bGameEnd = c.gameEnded;
    // Set before the offer is shown, so that a false afterwards can only come from closing it.
    g_nPause = true;
    eng::RefPtr<AdvScene> layer = offer(3);
    // The buttons are carried by the growing picture and reach their final places only at full
    // size.
    grown();
    press(layer.get(), "BuyScene/Cancel.png");
    EXPECT_EQ(g_nPause, c.pausedAfter);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(observers("AdvLayer"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, ClosingAnOffer,
                         ::testing::Values(CloseCase{"classicPlay", -1, false, false},
                                           CloseCase{"classicZeroIsClassic", 0, false, false},
                                           CloseCase{"levelPlay", 4, false, true},
                                           CloseCase{"classicEnd", -1, true, true},
                                           CloseCase{"levelEnd", 4, true, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return info.param.name;
                         });

// The same state as the "classicPlay" case, so a lifted pause shows that the back key runs the
// close button's own action.
TEST_F(GiftOfferTest, TheBackKeyPressesTheCloseButton) {
    g_iLevel = -1;
    g_nPause = true;
    eng::RefPtr<AdvScene> layer = offer(3);
    grown();
    EXPECT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_FALSE(g_nPause);
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(GiftOfferTest, AcceptGrantsTheGiftThenTheGrantTakesTheOfferAway) {
    // Gift 2 from a catalogue of its own, into an empty inventory.
    std::filesystem::create_directories(m_resources.path() + "/Date");
    std::ofstream(m_resources.path() + "/Date/gift.json")
        << R"([{"id": 2, "name": "Level Pack", "prop": [{"id": 5, "num": 1}, {"id": 3, "num": 2}]}])";
    eng::SettingsStore::getInstance()->close();
    // Both managers outlive a test. They are dropped here so that initialize() reads the file just
    // written and the counts start from nothing.
    GiftManage::ResetInstance();
    PlayerProp::ResetInstance();
    GiftManage::getInstance()->initialize();
    PlayerProp::getInstance()->ReadProp();

    std::vector<std::string> posted;
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    // The address of `posted` is the key for removing these observers, which must happen before
    // the vector goes out of scope, as they hold a reference to it.
    for (const char* name : {"AdvLayer", "GameMain"})
        center->addObserver(&posted, name, [&posted, name](eng::Ref*) { posted.push_back(name); });
    g_iLevel = 5;
    g_nPause = true;
    eng::RefPtr<AdvScene> layer = offer(2);
    grown();
    press(layer.get(), "BuyScene/Buy.png");
    center->removeAllObservers(&posted);

    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(5), 1);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(3), 2);
    // "AdvLayer" is what takes the offer off the screen, and it comes before "GameMain".
    EXPECT_EQ(posted, (std::vector<std::string>{"AdvLayer", "GameMain"}));
    EXPECT_TRUE(clicked());
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_TRUE(g_nPause) << "the offer itself never touches the pause on a grant";

    // Leaves no trace of this small catalogue or its counts for the tests that follow.
    GiftManage::ResetInstance();
    PlayerProp::ResetInstance();
    eng::SettingsStore::getInstance()->close();
}

TEST_F(GiftOfferTest, OneAdvLayerRemovesEveryOfferButNotOneThatHasLeft) {
    eng::Scene* first = eng::Scene::create();
    run(first);
    eng::RefPtr<AdvScene> a = offer(3, first);
    eng::RefPtr<AdvScene> b = offer(1, first);
    EXPECT_EQ(observers("AdvLayer"), 2u);
    post("AdvLayer");
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);

    // An offer whose scene is replaced leaves with it and stops listening, even while something
    // still holds it.
    eng::Scene* second = eng::Scene::create();
    run(second);
    eng::RefPtr<AdvScene> gone = offer(4, second);
    run(eng::Scene::create());
    EXPECT_EQ(observers("AdvLayer"), 0u);
    // Closing empties a layer of its children, so an unchanged count after the post shows that the
    // departed offer did not react.
    const size_t children = gone->getChildrenCount();
    post("AdvLayer");
    EXPECT_EQ(gone->getChildrenCount(), children);
}

TEST_F(GiftOfferTest, GuardsWhatLiesBeneathUntilClosed) {
    eng::Scene* scene = eng::Scene::create();
    run(scene);
    int pressed = 0;
    eng::MenuItemSprite* beneath = ThisTouch::getInstance()->createFrameMenu(
        "GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    beneath->setCallback([&pressed](eng::Ref*) { ++pressed; });
    beneath->setPosition(40.f, 40.f);  // clear of the offer's picture and buttons
    // Order 5 lies below the offer's 10, so the offer is asked about a touch first.
    scene->addChild(eng::Menu::create(beneath, nullptr), 5);
    g_nPause = true;
    AdvScene* layer = offer(3, scene);
    grown();

    tap(40.f, 40.f);
    frame();
    EXPECT_EQ(pressed, 0);
    press(layer, "BuyScene/Cancel.png");
    // The same point as before: exactly one press now proves that the first tap was held back by
    // the offer and had not simply missed the button.
    tap(40.f, 40.f);
    frame();
    EXPECT_EQ(pressed, 1);
}

}  // namespace
