// Menus and sprite menu items: pressing, sliding, activation, touch areas of scaled images.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/menu.h"
#include "test_input_fixture.h"

namespace {

using pelmora_test::SceneTest;
using pelmora_test::TouchLog;
using ::testing::ElementsAre;

// Drives menus with scripted touches and checks which item fires, which image shows and who else
// sees the touch. MenuTest builds its items from blank nodes that have only a size, and each
// item's callback appends its name to activations, which the tests count or compare after a touch
// sequence. The three image pointers follow the item made last, so a test that needs to look at
// images makes the item it studies last.
eng::Node* image(float w, float h) {
    eng::Node* node = eng::Node::create();
    node->setContentSize({w, h});
    return node;
}

class MenuTest : public SceneTest {
protected:
    // A 100 x 60 item centred on (300, 300): its touch area is x 250..350, y 270..330.
    eng::MenuItemSprite* makeItem(eng::Vec2 at = {300, 300}, const std::string& name = "item") {
        // Every call overwrites these three members; images of an earlier item can then no longer
        // be reached through them.
        normal = image(100, 60);
        selected = image(100, 60);
        disabled = image(100, 60);
        auto* item = eng::MenuItemSprite::create(
            normal, selected, disabled, [this, name](eng::Ref*) { activations.push_back(name); });
        item->setPosition(at);
        return item;
    }
    eng::Menu* addMenu(eng::MenuItem* item) {
        // The nullptr ends the variable argument list and is not an item.
        eng::Menu* menu = eng::Menu::create(item, nullptr);
        m_scene->addChild(menu, 5);
        return menu;
    }

    std::vector<std::string> activations;
    // Plain pointers that keep nothing alive, usable only while the item holding the images
    // exists.
    eng::Node* normal = nullptr;
    eng::Node* selected = nullptr;
    eng::Node* disabled = nullptr;
};

TEST_F(MenuTest, ActivatesOnlyWhenTheTouchEndsOnTheItemItBeganOn) {
    struct Case {
        const char* name;
        std::vector<eng::Vec2> path;  // down, moves..., up
        bool activated;
    };
    // The area includes its border, so the corner (350, 330) still counts. The other item covers x
    // 550..650, so a touch that begins at 600 and ends at 300 belongs to it and fires neither
    // item.
    const Case cases[] = {
        {"tap", {{300, 300}, {300, 300}}, true},
        {"tap on the edge", {{350, 330}, {350, 330}}, true},
        {"wiggle on it", {{300, 300}, {320, 310}, {280, 290}}, true},
        {"released off it", {{300, 300}, {400, 300}, {400, 300}}, false},
        {"off and back on", {{300, 300}, {400, 300}, {310, 300}, {310, 300}}, true},
        {"began beside it", {{400, 300}, {300, 300}, {300, 300}}, false},
        {"began on the other item", {{600, 300}, {300, 300}, {300, 300}}, false},
    };
    addMenu(makeItem());
    addMenu(makeItem({600, 300}, "other"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both menus serve all the cases, so names left from the previous path must go first.
        activations.clear();
        down(c.path.front().x, c.path.front().y);
        // Sends only the points between the first and the last: a two-point path makes no move, a
        // three-point path makes one.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) move(c.path[i].x, c.path[i].y);
        up(c.path.back().x, c.path.back().y);
        EXPECT_EQ(activations.size(), c.activated ? 1u : 0u);
        if (c.activated) {
            EXPECT_EQ(activations.front(), "item");
        }
    }
}

TEST_F(MenuTest, TheSelectedImageIsShownOnlyWhileTheFingerPressesTheItem) {
    eng::MenuItemSprite* item = makeItem();
    addMenu(item);
    // One letter for each visible image, so two showing at once would read "NS" and none would
    // read as an empty string.
    auto shown = [&] {
        return std::string(normal->isVisible() ? "N" : "") + (selected->isVisible() ? "S" : "") +
               (disabled->isVisible() ? "D" : "");
    };
    std::vector<std::string> looks{shown()};
    down(300, 300);
    looks.push_back(shown());
    // x 400 is past the right edge at 350, so the item looks unpressed although the finger is
    // still down.
    move(400, 300);
    looks.push_back(shown());
    move(300, 300);
    looks.push_back(shown());
    up(300, 300);
    looks.push_back(shown());
    item->setEnabled(false);
    looks.push_back(shown());
    EXPECT_THAT(looks, ElementsAre("N", "S", "N", "S", "N", "D"));
}

TEST_F(MenuTest, AnImageScaledUpStillTouchesOnlyItsUnscaledSize) {
    // Drawn at 1.6 about its lower-left corner and moved back so it stays centred: it covers
    // x 220..380 and y 252..348, but the item answers only inside 250..350 x 270..330.
    eng::MenuItemSprite* item = makeItem();
    // Scaling makes 100 x 60 into 160 x 96, which is 60 wider and 36 taller. Moving back by half
    // of that, 30 and 18, keeps the centre in place.
    normal->setScale(1.6f);
    normal->setPosition(-30, -18);
    addMenu(item);
    // The item must keep the unscaled size, and adding it to the menu must not move the image or
    // change its anchor.
    EXPECT_EQ(item->getContentSize(), eng::Size(100, 60));
    EXPECT_EQ(normal->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(normal->getPosition(), eng::Vec2(-30, -18));
    struct Case {
        eng::Vec2 at;
        bool pressed;
    };
    // The first two points lie just inside opposite corners of the area. The other three are on
    // the enlarged drawing but outside the area, so they must miss.
    for (const Case& c : {Case{{345, 325}, true},
                          {{255, 275}, true},
                          {{360, 300}, false},
                          {{300, 340}, false},
                          {{230, 260}, false}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        activations.clear();
        tap(c.at.x, c.at.y);
        EXPECT_EQ(activations.size(), c.pressed ? 1u : 0u);
    }
}

TEST_F(MenuTest, TheItemsOwnScaleAndTheMenusPlaceMoveTheTouchArea) {
    eng::MenuItemSprite* item = makeItem();
    item->setScale(2.f);  // now 200 x 120 about its centre: x 200..400
    eng::Menu* menu = addMenu(item);
    // Inside the doubled area, but beyond the unscaled right edge at 350.
    tap(390, 300);
    EXPECT_EQ(activations.size(), 1u);
    menu->setPosition(100, 0);  // the item's centre is now at (400, 300)
    // The area is now x 300..500: 210 used to hit and now misses, 490 hits, which brings the total
    // to two.
    tap(210, 300);
    tap(490, 300);
    EXPECT_EQ(activations.size(), 2u);
}

TEST_F(MenuTest, DisabledHiddenOrCoveredItemsLetTheTouchThrough) {
    TouchLog log;
    // Sits on the scene itself, behind the menu, so it logs just the touches that the menu does
    // not swallow.
    log.allAtOnce(m_scene, "below");
    eng::MenuItemSprite* item = makeItem();
    eng::Menu* menu = addMenu(item);

    item->setEnabled(false);
    tap(300, 300);
    item->setEnabled(true);
    item->setVisible(false);
    tap(300, 300);
    item->setVisible(true);
    // The item is enabled and visible again here, so only the menu's own switch can stop the
    // touch.
    menu->setEnabled(false);
    tap(300, 300);
    menu->setEnabled(true);
    tap(300, 300);  // finally pressed: swallowed
    // Three taps pass through with a began and an ended line each, making six; the fourth adds
    // none.
    EXPECT_EQ(log.lines.size(), 6u);
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, OfOverlappingItemsTheOneDrawnOnTopIsPressed) {
    // The items cover x 250..350 and 270..370, so x 310 lies on both. At equal z the one added
    // later is on top.
    eng::MenuItemSprite* first = makeItem({300, 300}, "first");
    eng::MenuItemSprite* second = makeItem({320, 300}, "second");
    eng::Menu* menu = eng::Menu::create(first, second, nullptr);
    m_scene->addChild(menu);
    tap(310, 300);
    // No frame runs before the next tap, so the new order has to count at once.
    first->setLocalZOrder(1);
    tap(310, 300);
    EXPECT_THAT(activations, ElementsAre("second", "first"));
}

TEST_F(MenuTest, ACallbackMayTakeItsWholeScreenAway) {
    eng::Layer* screen = eng::Layer::create();
    m_scene->addChild(screen);
    eng::MenuItemSprite* item = makeItem();
    // Takes away the layer, and with it the menu and this very item, while the item's touch is
    // still being handled.
    item->setCallback([screen](eng::Ref*) { screen->removeFromParent(); });
    screen->addChild(eng::Menu::create(item, nullptr));
    frame();  // the pool lets go: the scene holds the only references
    tap(300, 300);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    // Lands where the item was: nothing may answer, and no touch may stay registered afterwards.
    tap(300, 300);
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

TEST_F(MenuTest, ACancelledPressActivatesNothing) {
    eng::MenuItemSprite* item = makeItem();
    addMenu(item);
    down(300, 300);
    EXPECT_TRUE(item->isSelected());
    // Stands in for the lift that never comes: the press must be undone without running the
    // callback.
    dispatcher()->cancelAllTouches();
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(normal->isVisible());
    EXPECT_TRUE(activations.empty());
}

TEST_F(MenuTest, MissingImageFilesGiveAPlaceholderItemThatTakesItsTouches) {
    TouchLog log;
    log.allAtOnce(m_scene, "below");
    eng::MenuItemImage* item =
        eng::MenuItemImage::create("Missing/Normal.png", "Missing/Selected.png",
                                   [this](eng::Ref*) { activations.push_back("missing"); });
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->getDescription(), "MenuItemImage");
    EXPECT_EQ(item->getContentSize(), eng::Size(64, 64));
    item->setPosition(300, 300);
    addMenu(item);
    tap(300, 300);  // right on its position
    EXPECT_THAT(activations, ElementsAre("missing"));
    EXPECT_TRUE(log.lines.empty()) << "the item swallows its touch";
    // The placeholder is centred on its position and covers x 268..332, so 340 misses and the
    // listener below logs began and ended.
    tap(340, 300);  // beside the 64-point square
    EXPECT_THAT(activations, ElementsAre("missing"));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(MenuTest, CreationFormsAndNames) {
    eng::Menu* empty = eng::Menu::create();
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_EQ(empty->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(empty->getContentSize(), m_director->getWinSize());
    eng::MenuItemSprite* a = makeItem();
    eng::MenuItemSprite* b = makeItem();
    // NULL has to end the list just as nullptr does.
    EXPECT_EQ(eng::Menu::create(a, b, NULL)->getChildrenCount(), 2u);
    EXPECT_EQ(eng::Menu::createWithArray({makeItem(), makeItem(), makeItem()})->getChildrenCount(),
              3u);
    EXPECT_STREQ(empty->getDescription(), "Menu");
    EXPECT_STREQ(a->getDescription(), "MenuItemSprite");
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    // With no pressed image the normal one stays up while pressed.
    auto* plain = eng::MenuItemSprite::create(image(40, 40), nullptr);
    // Called directly, without a touch, on an item whose selected image is null.
    plain->selected();
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
}

}  // namespace
