// Director: enter/exit order of scene replacement with and without transitions, only the
// incoming scene running while a transition lasts, no touches during one, stop/start of the
// frame loop, and the end of the main loop. Every frame is 1/60 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/core/transition.h"
#include "engine/core/transition_page_turn.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/platform/platform.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/ui/pressables.h"
#include "tests/support/test_world.h"

namespace {

// Drives the one shared Director by hand, a frame at a time, and checks what its scenes were told
// and in what order. Scenes append each lifecycle call to the fixture's log as "tag:event", so a
// test compares whole sequences and usually clears the log once its starting scene is up. Most
// tests step the main loop directly. The ones about windows, events or the full run loop plug in a
// platform whose clock and event queue the test controls, and unplug it before it goes out of
// scope. Because time moves in equal steps, durations can be checked as exact frame counts, such
// as 30 frames for half a second.
constexpr float kDt = 1.f / 60.f;
using Log = std::vector<std::string>;

// A scene that writes every lifecycle call into a shared log, and how often it was drawn.
class RecordingScene : public eng::Scene {
public:
    // The fields are filled in only after createWith has returned, so m_log is still null while
    // the scene is being constructed and nothing may be recorded in that time. A destroyed flag,
    // when given, is written by the destructor, so it has to outlive the scene.
    static RecordingScene* create(Log* log, std::string name, bool* destroyed = nullptr) {
        auto* scene = eng::createWith<RecordingScene>();
        scene->m_log = log;
        scene->m_tag = std::move(name);
        scene->m_destroyed = destroyed;
        return scene;
    }
    ~RecordingScene() override {
        if (m_destroyed) *m_destroyed = true;
    }
    // Like the other lifecycle overrides here, it records before calling the base class, so the
    // entry lands in the log ahead of whatever the base call sets off.
    void onEnter() override {
        record("enter");
        eng::Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record("enterDone");
        eng::Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record("exitStart");
        eng::Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        record("exit");
        eng::Scene::onExit();
    }
    void cleanup() override {
        record("cleanup");
        eng::Scene::cleanup();
    }
    // Counts instead of drawing and leaves the renderer alone, so it works without a window. Tests
    // read the count to tell a scene that is held but still shown from one that is no longer
    // visited.
    void draw(eng::Renderer&, const eng::AffineTransform&, uint8_t) override { ++m_draws; }

    int m_draws = 0;

private:
    // Builds entries such as "A:enter". The log pointer is used unchecked, so create must be given
    // a real log.
    void record(const char* what) { m_log->push_back(m_tag + ":" + what); }
    Log* m_log = nullptr;
    std::string m_tag;
    bool* m_destroyed = nullptr;
};

// A platform with no window: events are queued by the test, time advances one frame per wait.
class FakePlatform : public eng::Platform {
public:
    bool open(const eng::WindowConfig&) override { return true; }
    void close() override {}
    void pollEvents(std::vector<eng::PlatformEvent>& out) override {
        ++polls;
        // Runs after the counter goes up and before the queue is copied, so polls are numbered
        // from 1 and an event pushed by the hook for poll 3 is delivered in poll 3 itself.
        if (onPoll) onPoll(polls);
        out.insert(out.end(), queued.begin(), queued.end());
        // Each queued event is handed over once; without this a single Hidden or Back would come
        // again on every later poll.
        queued.clear();
    }
    eng::Size getWindowSize() const override { return window; }
    eng::RenderDevice* getRenderDevice() override { return nullptr; }
    bool isHeadless() const override { return true; }
    double getTime() const override { return now; }
    // Moves the fake clock by exactly the requested interval and returns at once, so the run loop
    // goes through its frames without real waiting.
    void waitForNextFrame(double interval) override { now += interval; }

    eng::Size window{960.f, 640.f};
    std::vector<eng::PlatformEvent> queued;
    std::function<void(int)> onPoll;
    int polls = 0;
    double now = 0.0;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        director = eng::Director::getInstance();
    }
    // TearDown runs before the fixture's members are destroyed, so the log still exists for any
    // scene that records something while the world is reset.
    void TearDown() override { test_support::ResetWorld(); }
    // Runs n turns of the main loop with a fixed step, whatever the real time between them. With a
    // platform set, each turn also takes its queued events.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(kDt);
    }

    eng::Director* director = nullptr;
    Log log;
};

// --- Scene replacement ---

TEST_F(DirectorTest, ReplaceWithoutTransitionExitsTheOldSceneBeforeTheNewEnters) {
    bool aGone = false;
    RecordingScene* a = RecordingScene::create(&log, "A", &aGone);
    director->runWithScene(a);
    EXPECT_TRUE(log.empty());  // shown from the next frame
    frames(1);
    EXPECT_EQ(log, (Log{"A:enter", "A:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), a);

    log.clear();
    RecordingScene* b = RecordingScene::create(&log, "B");
    director->replaceScene(b);
    frames(1);
    // The old scene is cleaned up before the new one enters, so without a transition the two do
    // not overlap.
    EXPECT_EQ(log, (Log{"A:exitStart", "A:exit", "A:cleanup", "B:enter", "B:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(aGone);
}

struct TransitionCase {
    const char* name;
    // Takes the duration in seconds and the incoming scene, and returns the transition that wraps
    // it.
    std::function<eng::Scene*(float, eng::Scene*)> make;
};

// GoogleTest finds this overload by argument lookup and shows the name in its messages; otherwise
// it would fall back to dumping the bytes of the struct.
void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds only the parameter interface, because DirectorTest already derives from testing::Test.
// TestWithParam would bring in a second Test base and make the fixture ambiguous.
class DirectorTransitionTest : public DirectorTest,
                               public ::testing::WithParamInterface<TransitionCase> {};

// A transition of 0.5 s at 1/60 s a frame takes 30 frames: 1 to start it, 28 in which the log must
// not change, and 1 that hands over. The scene left behind gets exitStart in the first frame, but
// exit and cleanup only in the last.
TEST_P(DirectorTransitionTest, EnterAndExitComeInOrderAndTheTransitionLastsItsDuration) {
    bool aGone = false;
    RecordingScene* a = RecordingScene::create(&log, "A", &aGone);
    director->runWithScene(a);
    frames(1);
    log.clear();

    RecordingScene* b = RecordingScene::create(&log, "B");
    // Held here so that the transition can still be examined after the director has let go of it.
    eng::RefPtr<eng::Scene> transition = GetParam().make(0.5f, b);
    ASSERT_TRUE(transition);
    director->replaceScene(transition.get());
    frames(1);
    EXPECT_EQ(log, (Log{"A:exitStart", "B:enter"}));
    EXPECT_TRUE(director->getRunningScene()->isTransition());
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    frames(28);  // 29 frames of 30
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(director->getRunningScene(), transition.get());
    frames(1);
    EXPECT_EQ(log, (Log{"A:exitStart", "B:enter", "A:exit", "A:cleanup", "B:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(transition->isRunning());
    // A count of one shows that neither the director nor the autorelease pool still holds the
    // finished transition.
    EXPECT_EQ(transition->getReferenceCount(), 1u);  // only this test holds it now

    // B already entered under the transition, so becoming the running scene itself must not make
    // it enter again.
    frames(3);
    EXPECT_EQ(log.size(), 5u);  // no second enter of B
    EXPECT_GT(b->m_draws, 0);
}

// With no scene before it, the transition has only an incoming side. Its 0.1 s is 6 frames, and by
// the end of the sixth B must be the running scene.
TEST_P(DirectorTransitionTest, AsTheFirstSceneThereIsNothingToExit) {
    RecordingScene* b = RecordingScene::create(&log, "B");
    director->runWithScene(GetParam().make(0.1f, b));
    frames(6);
    EXPECT_EQ(log, (Log{"B:enter", "B:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), b);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DirectorTransitionTest,
    ::testing::Values(TransitionCase{"Plain",
                                     [](float d, eng::Scene* s) -> eng::Scene* {
                                         return eng::TransitionScene::create(d, s);
                                     }},
                      TransitionCase{"Fade",
                                     [](float d, eng::Scene* s) -> eng::Scene* {
                                         return eng::TransitionFade::create(d, s);
                                     }},
                      TransitionCase{"FadeWhite",
                                     [](float d, eng::Scene* s) -> eng::Scene* {
                                         return eng::TransitionFade::create(d, s,
                                                                            eng::Color3B::WHITE);
                                     }},
                      TransitionCase{"PageTurn",
                                     [](float d, eng::Scene* s) -> eng::Scene* {
                                         return eng::TransitionPageTurn::create(d, s);
                                     }},
                      TransitionCase{"PageTurnBackwards",
                                     [](float d, eng::Scene* s) -> eng::Scene* {
                                         return eng::TransitionPageTurn::create(d, s, true);
                                     }}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) {
        // The name becomes part of the test's name, so it must be unique and made of letters,
        // digits or underscores; that is why there are no spaces in names such as FadeWhite.
        return std::string(info.param.name);
    });

TEST_F(DirectorTest, TransitionWithoutAnIncomingSceneIsNull) {
    EXPECT_EQ(eng::TransitionFade::create(1.f, nullptr), nullptr);
    EXPECT_EQ(eng::TransitionPageTurn::create(1.f, nullptr), nullptr);
}

// The log is cleared ten frames into a 60-frame fade, after A:exitStart and B:enter. A therefore
// goes straight to exit with no second exitStart, while B, which never got enterDone, still gets
// exitStart before its exit. Both are cleaned up before C enters.
TEST_F(DirectorTest, ReplacedMidTransitionBothScenesLeaveAndTheNewOneEnters) {
    bool aGone = false, bGone = false;
    director->runWithScene(RecordingScene::create(&log, "A", &aGone));
    frames(1);
    director->replaceScene(
        eng::TransitionFade::create(1.f, RecordingScene::create(&log, "B", &bGone)));
    frames(10);
    log.clear();
    RecordingScene* c = RecordingScene::create(&log, "C");
    director->replaceScene(c);
    frames(1);
    EXPECT_EQ(log, (Log{"A:exit", "B:exitStart", "B:exit", "A:cleanup", "B:cleanup", "C:enter",
                        "C:enterDone"}));
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
}

TEST_F(DirectorTest, SceneReplacedAsItArrivesLeavesInsteadOfRunningUnseen) {
    director->runWithScene(RecordingScene::create(&log, "A"));
    frames(1);
    bool bGone = false;
    RecordingScene* b = RecordingScene::create(&log, "B", &bGone);
    // C is not handed to the director until B's timer fires about 30 frames later, and the pool
    // drains in between, so this reference keeps it alive. The timer captures a plain pointer and
    // relies on it.
    eng::RefPtr<RecordingScene> c = RecordingScene::create(&log, "C");
    // B's own timer replaces it in the very frame the transition hands over.
    b->schedule([c = c.get()](float) { eng::Director::getInstance()->replaceScene(c); }, 0.5f,
                "leave");
    director->replaceScene(eng::TransitionFade::create(0.5f, b));
    // Clearing after replaceScene loses nothing: the switch happens in the next frame, so
    // A:exitStart still shows up in the log below.
    log.clear();
    frames(30);
    EXPECT_EQ(director->getRunningScene(), c.get());
    EXPECT_EQ(log, (Log{"A:exitStart", "B:enter", "A:exit", "A:cleanup", "B:enterDone",
                        "B:exitStart", "B:exit", "B:cleanup", "C:enter", "C:enterDone"}));
    EXPECT_TRUE(bGone);
}

// The outgoing scene is a picture of the moment it was left: whatever it had running (its
// own timers, its children's updates and actions, even ones started after the transition began
// or on children added since) stands still, while the incoming scene runs from the first frame.
TEST_P(DirectorTransitionTest, OnlyTheIncomingSceneRunsAndNoTouchReachesEither) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frames(1);
    eng::Node* aChild = eng::Node::create();
    a->addChild(aChild);
    RecordingScene* b = RecordingScene::create(&log, "B");
    int aTicks = 0, bTicks = 0, lateFires = 0, touches = 0;
    // An interval of 0 fires once a frame, so the counters equal the number of frames in which
    // each scene really ran.
    a->schedule([&](float) { ++aTicks; }, 0.f, "tick");
    b->schedule([&](float) { ++bTicks; }, 0.f, "tick");
    // Both moves last 0.25 s, or 15 frames, well inside the 30-frame transition. B's can therefore
    // finish while the same move on A's child has to stay at 0.
    aChild->runAction(eng::MoveBy::create(0.25f, {10.f, 0.f}));
    b->runAction(eng::MoveBy::create(0.25f, {10.f, 0.f}));
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) {
        ++touches;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, b);

    director->replaceScene(GetParam().make(0.5f, b));
    frames(1);
    ASSERT_TRUE(director->getRunningScene()->isTransition());
    EXPECT_EQ(aTicks, 0) << "held from the frame the transition starts";
    EXPECT_EQ(bTicks, 1);
    // Started on the outgoing scene after it began to leave: held too.
    a->scheduleOnce([&](float) { ++lateFires; }, 0.f, "late");
    aChild->scheduleUpdate();
    eng::Node* lateChild = eng::Node::create();
    a->addChild(lateChild);
    lateChild->schedule([&](float) { ++lateFires; }, 0.f, "late");
    lateChild->runAction(eng::MoveBy::create(0.1f, {5.f, 0.f}));
    const int drawsBefore = a->m_draws;
    for (int i = 0; i < 20; ++i) {
        // The touch is ended in the same round, so every round offers a fresh press; one let
        // through in any of the 20 frames would raise the counter.
        director->getEventDispatcher()->touchesBegan({{0, {100.f, 100.f}}});
        director->getEventDispatcher()->touchesEnded({{0, {100.f, 100.f}}});
        frames(1);
    }
    EXPECT_EQ(aTicks, 0);
    EXPECT_EQ(lateFires, 0);
    EXPECT_EQ(aChild->getPositionX(), 0.f);
    EXPECT_EQ(lateChild->getPositionX(), 0.f);
    EXPECT_GT(a->m_draws, drawsBefore) << "still shown while it holds";
    // One tick from the transition's first frame and 20 from the loop, so the incoming scene
    // missed none.
    EXPECT_EQ(bTicks, 21);
    EXPECT_EQ(b->getPositionX(), 10.f);
    EXPECT_EQ(touches, 0);

    // 21 frames have gone by, so ten more pass the 30th and finish the handover. The same press
    // then reaches the listener, which shows that it was the transition that blocked it and not a
    // badly placed touch.
    frames(10);
    ASSERT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(aTicks, 0);
    director->getEventDispatcher()->touchesBegan({{0, {100.f, 100.f}}});
    EXPECT_EQ(touches, 1);
}

// A node taken off a scene that is being left and put into the running one runs again.
TEST_F(DirectorTest, ANodeMovedOutOfALeavingSceneRunsAgain) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frames(1);
    // Once taken off A the node has no parent, so this reference is what keeps it alive until B
    // adopts it.
    eng::RefPtr<eng::Node> moved = eng::Node::create();
    a->addChild(moved.get());
    int ticks = 0;
    moved->schedule([&](float) { ++ticks; }, 0.f, "tick");
    RecordingScene* b = RecordingScene::create(&log, "B");
    director->replaceScene(eng::TransitionFade::create(0.5f, b));
    frames(2);
    EXPECT_EQ(ticks, 0);
    // Passing false keeps the node's timer. With cleanup the timer would be gone, and the ticks
    // counted below could not resume.
    moved->removeFromParentAndCleanup(false);
    b->addChild(moved.get());
    frames(2);
    EXPECT_EQ(ticks, 2);
}

// --- Frame loop ---

TEST_F(DirectorTest, StoppedAnimationHaltsFrameUpdatesAndDrawingOnly) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frames(1);
    int ticks = 0, tasks = 0;
    a->schedule([&](float) { ++ticks; }, 0.f, "tick");
    // 60 points in 1 s is one point a frame, so the position doubles as a count of the frames in
    // which actions ran: 10 before the stop, 15 after five more.
    a->runAction(eng::MoveBy::create(1.f, {60.f, 0.f}));
    frames(10);
    const int draws = a->m_draws;
    const uint64_t frameCount = director->getTotalFrames();

    director->stopAnimation();
    eng::MainThreadQueue::getInstance().post([&] { ++tasks; });
    eng::Node::create();  // pool-held
    // Half a second of stopped frames. None of it is made up later: after the restart, five frames
    // add five ticks and five points, not 35.
    frames(30);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(a->getPositionX(), 10.f, 1e-3f);
    EXPECT_EQ(a->m_draws, draws);
    EXPECT_EQ(director->getTotalFrames(), frameCount);
    EXPECT_EQ(tasks, 1);                                        // completions still arrive
    EXPECT_EQ(eng::AutoreleasePool::getInstance().size(), 0u);  // the pool still drains

    director->startAnimation();
    frames(5);
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(a->getPositionX(), 15.f, 1e-3f);
    EXPECT_EQ(a->m_draws, draws + 5);
}

// The design size is fitted to the window once; a window resized later shows the whole design
// area, centred, and touches still land on the design points under them.
TEST_F(DirectorTest, ResizedWindowKeepsTheWholeDesignAreaCentred) {
    FakePlatform platform;
    director->setPlatform(&platform);
    // Fitted while the window is still 960 by 640. The loop below changes only the window, so each
    // case tests the mapping and not a new fit.
    director->setDesignResolutionSize(960.f, 640.f, eng::ResolutionPolicy::FixedWidth);
    struct Case {
        eng::Size window;
        eng::Vec2 originInWindow;  // where design (0, 0) lands, window points from the top left
        eng::Vec2 topRightInWindow;
    };
    // The smaller of the two window-to-design ratios sets the scale, and the rest is split evenly.
    // For 480 by 640 the scale is 0.5, the design area is 320 high and (640 - 320) / 2 = 160 is
    // left above and below. Window y grows downwards, so the design's bottom edge lands at 480 and
    // its top at 160.
    const Case cases[] = {
        {{960.f, 640.f}, {0.f, 640.f}, {960.f, 0.f}},
        {{1920.f, 640.f}, {480.f, 640.f}, {1440.f, 0.f}},  // wider: bars left and right
        {{480.f, 640.f}, {0.f, 480.f}, {480.f, 160.f}},    // taller: bars above and below
        {{480.f, 320.f}, {0.f, 320.f}, {480.f, 0.f}},      // same aspect, half size
    };
    for (const Case& c : cases) {
        platform.window = c.window;
        EXPECT_EQ(director->getWinSize(), eng::Size(960.f, 640.f));
        EXPECT_EQ(director->convertToUI({0.f, 0.f}), c.originInWindow);
        EXPECT_EQ(director->convertToUI({960.f, 640.f}), c.topRightInWindow);
        // Maps a point away from the corners to the window and back, so the two conversions must
        // be inverses at each window size.
        const eng::Vec2 back = director->convertToGL(director->convertToUI({123.f, 456.f}));
        EXPECT_NEAR(back.x, 123.f, 1e-3f);
        EXPECT_NEAR(back.y, 456.f, 1e-3f);
    }
    // The platform is a local that dies before TearDown runs, so the director must drop its
    // pointer here.
    director->setPlatform(nullptr);
}

TEST_F(DirectorTest, EndFinishesRunAndWindowEventsStopAndStartAnimation) {
    FakePlatform platform;
    director->setPlatform(&platform);
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    int ticks = 0;
    // Polls 1 and 2 give ticks 1 and 2, polls 3 to 5 give none, and poll 6 shows the window again
    // and gives tick 3. Tick 10 therefore falls in poll 13, and ending there must not start
    // another turn.
    platform.onPoll = [&](int poll) {
        if (poll == 3) platform.queued.push_back({eng::PlatformEvent::Type::Hidden});
        if (poll == 6) platform.queued.push_back({eng::PlatformEvent::Type::Shown});
    };
    a->schedule(
        [&](float) {
            if (++ticks == 10) director->end();
        },
        0.f, "tick");
    EXPECT_EQ(director->run(), 0);
    EXPECT_EQ(ticks, 10);
    // Frames 3, 4 and 5 were hidden: ten updates took thirteen turns of the loop.
    EXPECT_EQ(platform.polls, 13);
    EXPECT_TRUE(director->isEnding());
    director->setPlatform(nullptr);
}

TEST_F(DirectorTest, QuitEventEndsRun) {
    FakePlatform platform;
    director->setPlatform(&platform);
    director->runWithScene(eng::Scene::create());
    // The quit event is delivered in the fourth poll, and the count shows that the loop does not
    // poll a fifth time.
    platform.onPoll = [&](int poll) {
        if (poll == 4) platform.queued.push_back({eng::PlatformEvent::Type::Quit});
    };
    EXPECT_EQ(director->run(), 0);
    EXPECT_EQ(platform.polls, 4);
    director->setPlatform(nullptr);
}

// The keys a window sends: the back key, once the UI layer gave it its meaning, presses the close
// button of the popup on top (as a finger would, so its callback runs), F11 turns full screen on
// and off.
TEST_F(DirectorTest, BackKeyPressesTheCloseButtonAndF11TogglesFullScreen) {
    // Goes through the key in three steps: a marked button with no handler installed, a handler
    // with an unmarked button, then both together. Only the last may run the callback.
    FakePlatform platform;
    director->setPlatform(&platform);
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    int closed = 0;
    eng::Node* image = eng::Node::create();
    image->setContentSize({50.f, 50.f});
    auto* close = eng::MenuItemSprite::create(image, nullptr, [&](eng::Ref*) { ++closed; });
    close->setPosition(100.f, 100.f);
    // The null ends the variable argument list of menu items and must stay last.
    scene->addChild(eng::Menu::create(close, nullptr));
    frames(1);

    using Type = eng::PlatformEvent::Type;
    close->setClosesPopup(true);
    platform.queued.push_back({Type::Back});
    frames(1);
    EXPECT_EQ(closed, 0);  // the director only forwards the key, and nothing took it yet
    close->setClosesPopup(false);
    eng::Pressables::installBackKey();

    platform.queued.push_back({Type::Back});
    frames(1);
    EXPECT_EQ(closed, 0);  // not marked as a close button
    close->setClosesPopup(true);
    platform.queued.push_back({Type::Back});
    frames(1);
    EXPECT_EQ(closed, 1);
    // The simulated press also lets go, so the button is not left looking pressed.
    EXPECT_FALSE(close->isSelected());

    platform.queued.push_back({Type::ToggleFullscreen});
    frames(1);
    EXPECT_TRUE(platform.isFullscreen());
    // The same event turns full screen on and off, so the second one has to undo the first.
    platform.queued.push_back({Type::ToggleFullscreen});
    frames(1);
    EXPECT_FALSE(platform.isFullscreen());
    director->setPlatform(nullptr);
}

// Needs a director with no platform, which is one more reason for the tests above to unset theirs.
// The failure is reported through a nonzero result, where a normal end gives 0.
TEST_F(DirectorTest, RunWithoutAPlatformFailsCleanly) {
    EXPECT_NE(director->run(), 0);
}

}  // namespace
