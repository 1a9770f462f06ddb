// The level hint: the start hint holds a level game behind its picture until it is tapped,
// posting "LevelHint" once when shown and once when tapped.
#include <gtest/gtest.h>

#include "app/GlobalState.h"
#include "engine/scene/scene.h"
#include "levels/GameHint.h"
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
        eng::NotificationCenter::getInstance()->addObserver(
            &m_hintPosts, "LevelHint", [this](eng::Ref*) { ++m_hintPosts; });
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
    int pressedBeneath = 0;
    eng::MenuItemSprite* beneath = ThisTouch::getInstance()->createFrameMenu(
        "GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    beneath->setCallback([&pressedBeneath](eng::Ref*) { ++pressedBeneath; });
    beneath->setPosition(10.f, 10.f);  // beside the picture
    m_scene->addChild(eng::Menu::create(beneath, nullptr), 5);

    g_iLevel = 7;
    g_nPause = true;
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
    tap(10.f, 10.f);
    frame();
    EXPECT_EQ(pressedBeneath, 1);
}

}  // namespace
