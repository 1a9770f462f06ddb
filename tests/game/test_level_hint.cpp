// The level hint: the start hint holds a level game behind its picture until it is tapped,
// posting "LevelHint" once when shown and once when tapped; the end hint says why a level cannot
// be opened for half a second.
#include <gtest/gtest.h>

#include "app/GlobalState.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"
#include "levels/GameHint.h"
#include "records/PlayerData.h"
#include "screens/ThisTouch.h"
#include "screens_test_fixture.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;

// A wide window: the picture's scale W / 960 differs from 1.
class LevelHintTest : public ScreensTest {
protected:
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
    void SetUp() override {
        ScreensTest::SetUp();
        // The address of the counter serves as the observer's key, so TearDown can take off
        // exactly this observer. The callback writes into the fixture, which means it has to be
        // removed before the fixture goes.
        eng::NotificationCenter::getInstance()->addObserver(&m_hintPosts, "LevelHint",
                                                            [this](eng::Ref*) { ++m_hintPosts; });
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeAllObservers(&m_hintPosts);
        ScreensTest::TearDown();
    }

    int m_hintPosts = 0;
    eng::Scene* m_scene = nullptr;
};

TEST_F(LevelHintTest, StartHintHoldsTheGameUntilItsPictureIsTapped) {
    // The button lies at order 5 and the hint at order 8, so a tap on the button must get past the
    // hint first.
    int pressedBeneath = 0;
    eng::MenuItemSprite* beneath = ThisTouch::getInstance()->createFrameMenu(
        "GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    beneath->setCallback([&pressedBeneath](eng::Ref*) { ++pressedBeneath; });
    beneath->setPosition(10.f, 10.f);  // beside the picture
    m_scene->addChild(eng::Menu::create(beneath, nullptr), 5);

    g_iLevel = 7;
    // The pause is set by hand here; what the test shows is that the tap on the picture clears it.
    g_nPause = true;
    // The RefPtr keeps the hint alive after it has left the scene, so its parent and children can
    // still be asked for at the end.
    eng::RefPtr<GameHint> hint = GameHint::create();
    hint->BeginHint(g_iLevel);
    m_scene->addChild(hint.get(), 8);
    EXPECT_EQ(m_hintPosts, 1);

    const eng::Size visible = m_director->getVisibleSize();
    eng::MenuItemSprite* picture = item(hint.get(), "GameMain/Hint.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Near(picture->getPosition(), {visible.width / 2.f, visible.height / 2.f}));
    EXPECT_FLOAT_EQ(picture->getScale(), visible.width / 960.f);
    ASSERT_NE(picture->getSelectedImage(), nullptr);
    EXPECT_FLOAT_EQ(picture->getSelectedImage()->getScale(), 1.f) << "it does not shrink";

    // This tap misses the picture and hits the button beneath. The hint must swallow it, stay
    // where it is and keep the game paused even half a second later.
    tap(10.f, 10.f);
    frame(30);
    EXPECT_EQ(pressedBeneath, 0);
    EXPECT_TRUE(g_nPause);
    EXPECT_EQ(hint->getParent(), m_scene);

    press(hint.get(), "GameMain/Hint.png");
    EXPECT_EQ(m_hintPosts, 2);
    EXPECT_FALSE(g_nPause);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(hint->getParent(), nullptr);
    EXPECT_EQ(hint->getChildrenCount(), 0u);
    // The same tap as before now arrives, which proves that the hint alone held it back earlier
    // and not a badly placed button.
    tap(10.f, 10.f);
    frame();
    EXPECT_EQ(pressedBeneath, 1);
}

// --- End hint ---

class EndHintTest : public LevelHintTest {
protected:
    void TearDown() override {
        PlayerData::ResetInstance();
        eng::SettingsStore::getInstance()->close();
        LevelHintTest::TearDown();
    }
    // The scene owns the hint that is returned. A hint takes itself out when its time is up, so a
    // caller that runs frames must hold it in a RefPtr.
    GameHint* endHint() {
        GameHint* hint = GameHint::create();
        hint->EndHint();
        m_scene->addChild(hint, 10);
        return hint;
    }
    static void passLevel(int level) {
        // Closing first drops what the previous case stored. The key has to be written before
        // init(), because the new PlayerData takes its pass level from the store.
        eng::SettingsStore::getInstance()->close();
        eng::SettingsStore::getInstance()->setIntegerForKey("Pass_Level", level);
        PlayerData::ResetInstance();
        PlayerData::getInstance()->init();
    }
};

TEST_F(EndHintTest, TellsWhyByThePassLevel) {
    // 15 and 16 are the two sides of the change of text: up to 15 there is a next level to earn,
    // at 16 there is none left.
    const std::pair<int, const char*> cases[] = {{1, "Get Two_Star To NextLevel!"},
                                                 {15, "Get Two_Star To NextLevel!"},
                                                 {16, "Please wait to update!"}};
    const eng::Size visible = m_director->getVisibleSize();
    for (const auto& [pass, text] : cases) {
        passLevel(pass);
        GameHint* hint = endHint();
        auto* label = dynamic_cast<eng::LabelTTF*>(hint->getChildByTag(GameHint::kEndHintTag));
        ASSERT_NE(label, nullptr) << pass;
        EXPECT_EQ(label->getString(), text) << pass;
        EXPECT_EQ(label->getColor(), (eng::Color3B{255, 0, 0}));
        EXPECT_EQ(label->getFontSize(), 36.f);
        EXPECT_EQ(label->getLocalZOrder(), 10);
        EXPECT_TRUE(
            Near(label->getPosition(), {visible.width / 2.f, visible.height / 2.f - 100.f}));
        // No frame runs in this loop, so the hint would still be in the scene; it is taken out by
        // hand before the next case.
        hint->removeFromParent();
    }
    EXPECT_EQ(m_hintPosts, 0) << "the end hint is not the start hint";
}

TEST_F(EndHintTest, EachShowsForItsOwnHalfSecondAndHoldsNothingBack) {
    passLevel(2);
    g_nPause = false;
    eng::RefPtr<GameHint> first = endHint();
    frame(15);
    eng::RefPtr<GameHint> second = endHint();
    frame(20);  // 35 frames after the first, 20 after the second
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    EXPECT_EQ(second->getParent(), m_scene);
    // The second hint is now 32 frames old, past the 30 frames that half a second takes at 60
    // frames a second. At 20 frames it was still there, so the first one's end did not cut it
    // short.
    frame(12);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_FALSE(g_nPause);
}

}  // namespace
