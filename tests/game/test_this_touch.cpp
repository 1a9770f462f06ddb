// The touch guard that protects whatever lies beneath a popup, and the two-image button
// builders: where the pressed image sits, how large it is drawn, and where the button reacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/touch.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "screens/ThisTouch.h"

namespace {

using game_test::GameTest;
using game_test::Near;

// --- Builders ---

struct BuilderCase {
    const char* name;
    bool blow;  // BlowCreateFrameMenu (normal and pressed scale) or createFrameMenu (pressed)
    int normalW, normalH, selectedW, selectedH;
    float normalScale, pressedScale;
    eng::Rect normalBox;  // where each image is drawn, in the item's own coordinates
    eng::Rect selectedBox;
};

void PrintTo(const BuilderCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameMenuBuilders : public GameTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(FrameMenuBuilders, CentreTheScaledImagesOnTheUnscaledButton) {
    const BuilderCase& c = GetParam();
    image("btn/normal.png", c.normalW, c.normalH);
    image("btn/selected.png", c.selectedW, c.selectedH);

    ThisTouch* builder = ThisTouch::getInstance();
    eng::RefPtr<eng::MenuItemSprite> item =
        c.blow ? builder->BlowCreateFrameMenu("btn/normal.png", "btn/selected.png", c.normalScale,
                                              c.pressedScale)
               : builder->createFrameMenu("btn/normal.png", "btn/selected.png", c.pressedScale);
    ASSERT_TRUE(item);
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);

    EXPECT_EQ(item->getContentSize(), eng::Size(float(c.normalW), float(c.normalH)));
    EXPECT_TRUE(Near(item->getNormalImage()->getBoundingBox(), c.normalBox));
    EXPECT_TRUE(Near(item->getSelectedImage()->getBoundingBox(), c.selectedBox));
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    EXPECT_EQ(item->getPosition(), eng::Vec2(0.f, 0.f));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, FrameMenuBuilders,
    ::testing::Values(
        BuilderCase{
            "shrinks", false, 100, 60, 100, 60, 1.f, 0.8f, {0, 0, 100, 60}, {10, 6, 80, 48}},
        BuilderCase{
            "grows", false, 100, 60, 100, 60, 1.f, 1.2f, {0, 0, 100, 60}, {-10, -6, 120, 72}},
        BuilderCase{
            "unchanged", false, 100, 60, 100, 60, 1.f, 1.f, {0, 0, 100, 60}, {0, 0, 100, 60}},
        // x follows the normal image's width, y the selected image's own height.
        BuilderCase{"smallerSelected",
                    false,
                    100,
                    60,
                    80,
                    40,
                    1.f,
                    1.2f,
                    {0, 0, 100, 60},
                    {-10, -4, 96, 48}},
        BuilderCase{"blowStart",
                    true,
                    100,
                    60,
                    100,
                    60,
                    1.6f,
                    2.f,
                    {-30, -18, 160, 96},
                    {-50, -30, 200, 120}},
        BuilderCase{"blowClose",
                    true,
                    100,
                    60,
                    100,
                    60,
                    1.5f,
                    1.2f,
                    {-25, -15, 150, 90},
                    {-10, -6, 120, 72}},
        BuilderCase{
            "blowBuy", true, 100, 60, 100, 60, 0.6f, 0.4f, {20, 12, 60, 36}, {30, 18, 40, 24}}),
    [](const ::testing::TestParamInfo<BuilderCase>& info) { return info.param.name; });

class FrameMenuTouch : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        image("btn/start.png", 100, 60);
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    // Puts the item at (480, 320) into a menu of the running scene; counts its activations.
    void place(eng::MenuItemSprite* item) {
        item->setCallback([this](eng::Ref*) { ++m_pressed; });
        item->setPosition(480.f, 320.f);
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        menu->setPosition(0.f, 0.f);
        m_scene->addChild(menu, 5);
    }

    eng::Scene* m_scene = nullptr;
    int m_pressed = 0;
};

TEST_F(FrameMenuTouch, BlownUpButtonReactsOnlyInsideItsUnscaledSize) {
    place(
        ThisTouch::getInstance()->BlowCreateFrameMenu("btn/start.png", "btn/start.png", 1.6f, 2.f));
    // Drawn over x 400..560, y 272..368; it reacts over x 430..530, y 290..350.
    for (eng::Vec2 drawnOnly :
         {eng::Vec2{545, 320}, eng::Vec2{410, 320}, eng::Vec2{480, 360}, eng::Vec2{480, 280}}) {
        tap(drawnOnly.x, drawnOnly.y);
        EXPECT_EQ(m_pressed, 0) << drawnOnly.x << "," << drawnOnly.y;
    }
    tap(525.f, 345.f);
    EXPECT_EQ(m_pressed, 1);
    tap(435.f, 295.f);
    EXPECT_EQ(m_pressed, 2);
}

TEST_F(FrameMenuTouch, MirroredButtonFlipsBothImagesAndKeepsItsPlace) {
    image("btn/arrow.png", 100, 60);
    eng::MenuItemSprite* item =
        ThisTouch::getInstance()->FileFrameMenu("btn/arrow.png", "btn/arrow.png");
    ASSERT_NE(item, nullptr);
    for (eng::Node* node : {item->getNormalImage(), item->getSelectedImage()}) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isFlippedX());
        EXPECT_FALSE(sprite->isFlippedY());
        EXPECT_EQ(sprite->getBoundingBox(), eng::Rect(0, 0, 100, 60));
    }
    place(item);
    tap(480.f, 320.f);
    EXPECT_EQ(m_pressed, 1);
}

// --- Touch guard ---

// The play scene in miniature: a screen with a button, the blade's multi-touch listener above
// it, and a guarded popup with its own button on top.
class TouchGuard : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        image("btn/button.png", 100, 60);
        m_scene = eng::Scene::create();
        eng::Layer* screen = eng::Layer::create();
        m_scene->addChild(screen, 0);
        addButton(screen, {200.f, 200.f}, &m_screenPressed);

        eng::Layer* blade = eng::Layer::create();
        m_scene->addChild(blade, 10);
        auto* listener = eng::EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<eng::Touch*>&;
        listener->onTouchesBegan = [this](Touches, eng::Event*) { m_blade.push_back("began"); };
        listener->onTouchesMoved = [this](Touches, eng::Event*) { m_blade.push_back("moved"); };
        listener->onTouchesEnded = [this](Touches, eng::Event*) { m_blade.push_back("ended"); };
        m_director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, blade);

        m_popup = guardedPopup(m_scene, 20, {600.f, 400.f}, &m_popupPressed);
        run(m_scene);
    }

    void addButton(eng::Node* parent, eng::Vec2 at, int* counter) {
        eng::MenuItemSprite* item =
            ThisTouch::getInstance()->createFrameMenu("btn/button.png", "btn/button.png", 0.8f);
        item->setCallback([counter](eng::Ref*) { ++*counter; });
        item->setPosition(at);
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        menu->setPosition(0.f, 0.f);
        parent->addChild(menu, 5);
    }
    eng::Layer* guardedPopup(eng::Node* parent, int z, eng::Vec2 buttonAt, int* counter) {
        eng::Layer* popup = eng::Layer::create();
        parent->addChild(popup, z);
        addButton(popup, buttonAt, counter);
        ThisTouch::getInstance()->AddTouth(popup);
        return popup;
    }

    eng::Scene* m_scene = nullptr;
    eng::Layer* m_popup = nullptr;
    int m_screenPressed = 0;
    int m_popupPressed = 0;
    std::vector<std::string> m_blade;  // phases the blade's listener was handed
};

TEST_F(TouchGuard, TouchOnAnEmptyPartOfThePopupReachesNothingBeneath) {
    // Straight onto the screen's button, then starting elsewhere and sliding onto it.
    tap(200.f, 200.f);
    down(800.f, 100.f);
    move(500.f, 150.f);
    move(200.f, 200.f);
    up(200.f, 200.f);
    // Sliding onto the popup's own button does not press it either: the touch began elsewhere.
    down(800.f, 100.f);
    move(600.f, 400.f);
    up(600.f, 400.f);
    EXPECT_EQ(m_screenPressed, 0);
    EXPECT_EQ(m_popupPressed, 0);
    EXPECT_TRUE(m_blade.empty());
}

TEST_F(TouchGuard, ButtonOfThePopupStillWorks) {
    tap(600.f, 400.f);
    EXPECT_EQ(m_popupPressed, 1);
    EXPECT_TRUE(m_blade.empty());
}

TEST_F(TouchGuard, StackedPopupGuardsTheOneBeneathItToo) {
    int offerPressed = 0;
    eng::Layer* offer = guardedPopup(m_popup, 10, {480.f, 100.f}, &offerPressed);
    frame();
    tap(600.f, 400.f);  // the end screen's button, under the offer's empty area
    tap(200.f, 200.f);
    EXPECT_EQ(m_popupPressed, 0);
    EXPECT_EQ(m_screenPressed, 0);
    tap(480.f, 100.f);
    EXPECT_EQ(offerPressed, 1);

    offer->removeFromParent();
    tap(600.f, 400.f);
    EXPECT_EQ(m_popupPressed, 1);
    EXPECT_EQ(m_screenPressed, 0);
    EXPECT_TRUE(m_blade.empty());
}

TEST_F(TouchGuard, RemovedPopupLetsTouchesThroughAtOnce) {
    m_popup->removeFromParent();
    tap(200.f, 200.f);
    EXPECT_EQ(m_screenPressed, 1);
    // The screen's menu swallows its own button's touch; one on empty ground reaches the blade.
    down(800.f, 100.f);
    move(700.f, 120.f);
    up(700.f, 120.f);
    EXPECT_EQ(m_blade, (std::vector<std::string>{"began", "moved", "ended"}));
}

}  // namespace
