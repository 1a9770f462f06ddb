// Touch dispatch: scene-graph priority, claiming and swallowing, multi-touch listeners, the
// popup guard, and listeners that come and go while touches are down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/scene/menu.h"
#include "test_input_fixture.h"

namespace {

using pelmora_test::SceneTest;
using pelmora_test::TouchLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds fingers to the touch dispatcher through a running scene and checks which listeners hear of
// them, in what order. Tests put layers and listeners in place, send touches with the fixture's
// helpers, and then compare the lines the listeners wrote to the shared log. Some clear the log
// between rounds so that the expected lines cover only the last step. The guard tests add a fixed
// screen button and blade, and stack popups above them that swallow whatever their own buttons
// leave.
class InputTest : public SceneTest {
protected:
    TouchLog log;
};

// --- Priority ---

TEST_F(InputTest, TouchesAreOfferedTopmostFirstInReverseDrawOrder) {
    // Draw order: C (z -1), D (A's child at z -1, before A), A, E (A's child at z 1), B (same z
    // as A, arrived later).
    eng::Node* a = addLayer(0);
    // Equal z is settled by arrival: b joined after a, so it is drawn later and offered the touch
    // first.
    eng::Node* b = addLayer(0);
    eng::Node* c = addLayer(-1);
    eng::Node* d = addLayer(-1, a);
    eng::Node* e = addLayer(1, a);
    // Nobody claims, so each tap leaves only the five began lines: an end goes only to a listener
    // that claimed. The swallow flag has no effect without a claim, which is why the touch gets
    // all the way down to C.
    for (auto [node, name] : {std::pair{a, "A"}, {b, "B"}, {c, "C"}, {d, "D"}, {e, "E"}})
        log.oneByOne(node, name, false, true);

    tap(10, 10);
    EXPECT_THAT(log.lines,
                ElementsAre("B:began:0", "E:began:0", "A:began:0", "D:began:0", "C:began:0"));

    log.clear();
    c->setLocalZOrder(5);  // reordering takes effect at the next touch
    tap(10, 10);
    // C goes from last to first; the other four keep their order among themselves.
    EXPECT_THAT(log.lines,
                ElementsAre("C:began:0", "B:began:0", "E:began:0", "A:began:0", "D:began:0"));
}

TEST_F(InputTest, HiddenPausedAndDetachedNodesGetNoTouches) {
    eng::Node* hidden = addLayer(3);
    eng::Node* hiddenChild = addLayer(0, hidden);
    // Its listener is registered all the same, so the dispatcher has to notice that the node is
    // not in the running scene.
    eng::Node* detached = eng::Layer::create();  // never added to the scene
    eng::Node* shown = addLayer(1);
    // These listeners claim and swallow, so one offered a touch by mistake would both log a line
    // and keep the touch from "shown" below.
    log.oneByOne(hiddenChild, "hiddenChild", true, true);
    log.oneByOne(detached, "detached", true, true);
    log.oneByOne(shown, "shown", false, false);
    eng::Node* paused = addLayer(2);
    log.oneByOne(paused, "paused", true, true);
    dispatcher()->pauseEventListenersForTarget(paused);
    // Only the parent is hidden. The child's own flag stays visible, so the check has to take the
    // ancestors into account.
    hidden->setVisible(false);

    tap(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("shown:began:0"));

    log.clear();
    hidden->setVisible(true);
    dispatcher()->resumeEventListenersForTarget(paused);
    // hiddenChild, under the z 3 parent, is topmost again and swallows the tap, so neither the
    // resumed node at z 2 nor "shown" at z 1 logs anything.
    tap(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("hiddenChild:began:0", "hiddenChild:ended:0"));
}

// --- Claiming and swallowing ---

TEST_F(InputTest, ClaimingAndSwallowingDecideWhoSeesTheRestOfATouch) {
    struct Case {
        bool claim, swallow;
        std::vector<std::string> expected;
    };
    // The rows differ only in what "top" does. "low" claims without swallowing in each, so the
    // blade's lines depend on "top" alone.
    const Case cases[] = {
        // Declined: it goes on to the lower listener and to the blade.
        {false,
         true,
         {"top:began:0", "low:began:0", "blade:began:0", "low:moved:0", "blade:moved:0",
          "low:ended:0", "blade:ended:0"}},
        // Claimed without swallowing: everybody below still gets it.
        {true,
         false,
         {"top:began:0", "low:began:0", "blade:began:0", "top:moved:0", "low:moved:0",
          "blade:moved:0", "top:ended:0", "low:ended:0", "blade:ended:0"}},
        // Claimed and swallowed: nobody below sees any of it.
        {true, true, {"top:began:0", "top:moved:0", "top:ended:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "claim " << c.claim << " swallow " << c.swallow);
        eng::Node* blade = addLayer(0);
        eng::Node* low = addLayer(1);
        eng::Node* top = addLayer(2);
        log.allAtOnce(blade, "blade");
        log.oneByOne(low, "low", true, false);
        log.oneByOne(top, "top", c.claim, c.swallow);
        down(10, 10);
        move(20, 20);
        up(20, 20);
        EXPECT_EQ(log.lines, c.expected);
        // Takes this case's listeners out along with their layers; left in place, they would log
        // again during the next case.
        for (eng::Node* n : {blade, low, top}) n->removeFromParent();
        log.clear();
    }
}

TEST_F(InputTest, MovesAndEndsGoOnlyToTheListenersThatClaimedThatFinger) {
    eng::Node* low = addLayer(0);
    eng::Node* top = addLayer(1);
    log.oneByOne(low, "low", true, false);
    // Swallowing is left at its default, which lets finger 1 go on to "low" after "top" has
    // claimed it.
    auto* topListener = eng::EventListenerTouchOneByOne::create();
    // Claims only finger 1.
    topListener->onTouchBegan = [](eng::Touch* t, eng::Event*) { return t->getId() == 1; };
    topListener->onTouchMoved = [this](eng::Touch* t, eng::Event*) { log.add("top", "moved", t); };
    topListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { log.add("top", "ended", t); };
    dispatcher()->addEventListenerWithSceneGraphPriority(topListener, top);

    down(10, 10, 1);
    down(50, 50, 2);
    // Drops the began lines, so that the expected list holds moves and ends only.
    log.clear();
    // The two fingers are interleaved on purpose: a claim kept per listener instead of per finger
    // would send "top" the events of finger 2 as well.
    move(15, 15, 2);
    move(12, 12, 1);
    up(15, 15, 2);
    up(12, 12, 1);
    EXPECT_THAT(log.lines, ElementsAre("low:moved:2", "top:moved:1", "low:moved:1", "low:ended:2",
                                       "top:ended:1", "low:ended:1"));
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

TEST_F(InputTest, MultiTouchListenersGetOnlyTheFingersNobodySwallowed) {
    eng::Node* blade = addLayer(0);
    eng::Node* button = addLayer(1);
    log.allAtOnce(blade, "blade");
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Finger 1 begins at x 50 and is claimed; finger 2 begins at x 500 and is declined, so it is
    // left for the blade.
    listener->onTouchBegan = [](eng::Touch* t, eng::Event*) { return t->getLocation().x < 100; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, button);

    // Both fingers arrive in one call, and the blade gets a list without the swallowed one: its
    // line ends in "2", not "1,2". The later calls are filtered the same way.
    dispatcher()->touchesBegan({{1, {50, 50}}, {2, {500, 50}}});
    dispatcher()->touchesMoved({{1, {60, 60}}, {2, {510, 60}}});
    dispatcher()->touchesEnded({{1, {60, 60}}, {2, {510, 60}}});
    EXPECT_THAT(log.lines, ElementsAre("blade:began:2", "blade:moved:2", "blade:ended:2"));
}

// --- The popup guard ---

// A screen with a button, the blade above it, and guarded popups on top, as the play scene and
// its end screens are built.
class GuardTest : public InputTest {
protected:
    void SetUp() override {
        // Has to come first: it creates the scene that addLayer adds to.
        InputTest::SetUp();
        eng::Layer* screen = addLayer(5);
        screenItem = addItem(screen, {100, 100}, "screen");
        // The blade's layer lies above the screen's, yet a tap on the screen's button never
        // reaches it: the menu gets to swallow the touch before this multi-touch listener is
        // served.
        log.allAtOnce(addLayer(10), "blade");
    }

    eng::MenuItemSprite* addItem(eng::Node* layer, eng::Vec2 at, const std::string& name) {
        eng::Node* image = eng::Node::create();
        // A bare node with a size is enough for a touch area and needs no picture file. Centred on
        // (100, 100), the item covers x 50..150 and y 70..130.
        image->setContentSize({100, 60});
        // The name is captured by value, since the callback runs long after this call has
        // returned.
        auto* item = eng::MenuItemSprite::create(image, nullptr, nullptr, [this, name](eng::Ref*) {
            log.lines.push_back(name + ":activated");
        });
        item->setPosition(at);
        layer->addChild(eng::Menu::create(item, nullptr), 5);
        return item;
    }

    // A popup as the screens make it: a layer that guards itself, with its own button.
    eng::Layer* addGuardedPopup(int z, eng::Vec2 buttonAt, const std::string& name) {
        eng::Layer* popup = addLayer(z);
        auto* guard = eng::EventListenerTouchOneByOne::create();
        guard->setSwallowTouches(true);
        guard->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
        // The guard listens on the popup layer itself, while the popup's menu is a child drawn
        // above it. The menu is therefore offered a touch first, and the guard takes what the menu
        // declines.
        dispatcher()->addEventListenerWithSceneGraphPriority(guard, popup);
        addItem(popup, buttonAt, name);
        return popup;
    }

    eng::MenuItemSprite* screenItem = nullptr;
};

TEST_F(GuardTest, WithoutAPopupTheScreenAndTheBladeReact) {
    tap(100, 100);  // on the screen's button: the menu swallows it
    tap(600, 400);  // on nothing: the blade gets it
    EXPECT_THAT(log.lines, ElementsAre("screen:activated", "blade:began:0", "blade:ended:0"));
}

TEST_F(GuardTest, AnEmptyPartOfAGuardedPopupReachesNothingBeneathEvenWhenTheFingerSlides) {
    addGuardedPopup(20, {500, 300}, "popup");
    // The popup's button covers x 450..550 and y 270..330, so this begins on an empty part and the
    // guard claims the finger. Wherever it slides afterwards, it stays with the guard.
    down(800, 500);
    move(400, 300);
    move(100, 100);  // onto the screen's button beneath
    EXPECT_FALSE(screenItem->isSelected());
    up(100, 100);
    tap(100, 100);  // straight on the button beneath
    EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(GuardTest, ThePopupsOwnButtonStillWorks) {
    addGuardedPopup(20, {500, 300}, "popup");
    tap(500, 300);
    EXPECT_THAT(log.lines, ElementsAre("popup:activated"));
}

TEST_F(GuardTest, AGuardedPopupOnAGuardedPopupShieldsBoth) {
    addGuardedPopup(20, {500, 300}, "end");
    // The gift's button covers x 150..250 and y 470..530, so the first two taps below land on its
    // guard, and only the third hits the button.
    addGuardedPopup(21, {200, 500}, "gift");
    tap(500, 300);  // the lower popup's button, under the upper popup's empty area
    tap(100, 100);
    EXPECT_THAT(log.lines, IsEmpty());
    tap(200, 500);
    EXPECT_THAT(log.lines, ElementsAre("gift:activated"));
}

TEST_F(GuardTest, AfterThePopupIsRemovedTouchesReachBeneathAtOnce) {
    eng::Layer* popup = addGuardedPopup(20, {500, 300}, "popup");
    popup->removeFromParent();
    // Asked right after the removal with no frame in between: the listeners have to go with the
    // node, not at some later step.
    EXPECT_FALSE(dispatcher()->hasListenersFor(popup));
    tap(100, 100);
    tap(600, 400);
    EXPECT_THAT(log.lines, ElementsAre("screen:activated", "blade:began:0", "blade:ended:0"));
}

TEST_F(GuardTest, ATouchTheGuardSwallowedStaysHiddenFromTheBladeWhenThePopupGoesAway) {
    eng::Layer* popup = addGuardedPopup(20, {500, 300}, "popup");
    down(800, 500);
    popup->removeFromParent();  // e.g. the popup closes itself on a timer
    // The guard that claimed this finger is gone, but the finger stays swallowed. Passing the rest
    // on would give the blade a move and an end without a began.
    move(700, 400);
    up(700, 400);
    EXPECT_THAT(log.lines, IsEmpty());
    // A new touch is offered afresh, so the blade gets this one whole.
    tap(600, 400);
    EXPECT_THAT(log.lines, ElementsAre("blade:began:0", "blade:ended:0"));
}

// --- Listeners and fingers that come and go ---

TEST_F(InputTest, AHandlerMayRemoveItsOwnNodeAndAddListeners) {
    eng::Node* low = addLayer(0);
    eng::Node* top = addLayer(1);
    log.oneByOne(low, "low", true, false);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Changes the set of listeners while a touch is being handed round: one joins and the running
    // one leaves. "low" must still get its began in the same pass.
    listener->onTouchBegan = [this, top](eng::Touch*, eng::Event*) {
        log.oneByOne(addLayer(9), "added", true, true);  // joins from the next touch on
        top->removeFromParent();                         // frees top and this listener's owner
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, top);

    down(10, 10);
    move(12, 12);
    up(12, 12);
    // The added listener at z 9 claims and swallows this tap, so "low" logs nothing more.
    tap(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("low:began:0", "low:moved:0", "low:ended:0", "added:began:0",
                                       "added:ended:0"));
}

TEST_F(InputTest, ARemovedClaimerGetsNoMoreOfItsTouch) {
    eng::Node* node = addLayer(0);
    auto* listener = log.oneByOne(node, "node", true, true);
    down(10, 10);
    // Only the listener goes; the node stays in the scene. The finger is still tracked until it
    // lifts, and the count at the end checks that it is then forgotten.
    dispatcher()->removeEventListener(listener);
    move(20, 20);
    up(20, 20);
    EXPECT_THAT(log.lines, ElementsAre("node:began:0"));
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

TEST_F(InputTest, ANodeThatLeavesAndComesBackWithoutCleanupListensAgain) {
    eng::Node* node = addLayer(0);
    // Keeps the node alive while it has no parent. The matching release comes only after the scene
    // holds it again.
    node->retain();
    log.oneByOne(node, "node", true, true);
    // Without cleanup the listener stays attached to the node. It is silent during the first tap,
    // and hears the second without being registered again.
    node->removeFromParentAndCleanup(false);
    tap(10, 10);
    m_scene->addChild(node);
    node->release();
    tap(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("node:began:0", "node:ended:0"));
}

TEST_F(InputTest, AFingerThatGoesDownWhileDownEndsItsOldTouchFirst) {
    log.oneByOne(addLayer(0), "node", true, true);
    down(10, 10);
    // Finger 0 goes down again without having lifted. Its old touch is ended first, so the
    // listener sees two full began and ended pairs.
    down(30, 30);
    up(30, 30);
    EXPECT_THAT(log.lines,
                ElementsAre("node:began:0", "node:ended:0", "node:began:0", "node:ended:0"));
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
}

TEST_F(InputTest, CancelAllTouchesCancelsEveryFingerOnceAndIgnoresStrayEvents) {
    eng::Node* node = addLayer(1);
    log.allAtOnce(addLayer(0), "blade");
    log.oneByOne(node, "node", true, false);
    down(10, 10, 3);
    // Two listeners follow this touch, but the count is of fingers, so it is 1.
    EXPECT_EQ(dispatcher()->activeTouchCount(), 1u);
    log.clear();
    dispatcher()->cancelAllTouches();
    EXPECT_EQ(dispatcher()->activeTouchCount(), 0u);
    move(20, 20, 3);  // the finger is no longer known
    up(20, 20, 3);
    move(20, 20, 7);  // never went down
    EXPECT_THAT(log.lines, ElementsAre("node:cancelled:3", "blade:cancelled:3"));
}

TEST_F(InputTest, TouchesCarryTheirStartAndPreviousLocations) {
    eng::Vec2 start, previous, now;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    // Captures the locals by reference, which holds because the moves are all sent before the test
    // returns.
    listener->onTouchMoved = [&](eng::Touch* t, eng::Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, addLayer(0));
    down(10, 10);
    // Two moves are needed to tell the values apart: after only one, the previous location would
    // equal the start. After the second they are (10, 10), (20, 25) and (30, 45).
    move(20, 25);
    move(30, 45);
    EXPECT_EQ(start, eng::Vec2(10, 10));
    EXPECT_EQ(previous, eng::Vec2(20, 25));
    EXPECT_EQ(now, eng::Vec2(30, 45));
}

}  // namespace
