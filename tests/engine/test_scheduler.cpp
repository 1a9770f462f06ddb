// Scheduler: frame updates, one-shot and repeating timers, unscheduling from callbacks, paused
// targets, clean-up. Every frame is 1/60 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/scheduler.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/test_world.h"

namespace {

// Steps a scheduler frame by frame and checks which callbacks ran, in what order and on which
// frame. Tests of ordering and timer arithmetic call update on the fixture's own scheduler, so
// time moves only when they say so. Tests of nodes run the director's main loop instead, because a
// node's updates and timers depend on its place in the running scene. Logger nodes and timer
// callbacks write into variables local to each test, which must stay alive for as long as that
// test goes on stepping.
constexpr float kDt = 1.f / 60.f;

// Writes its name into a shared log on every frame update; can run a hook from its update.
class UpdateLogger : public eng::Node {
public:
    // The result is held by the autorelease pool alone, so a test that needs the node after a pool
    // drain keeps it in a RefPtr or gives it a parent.
    static UpdateLogger* create(std::vector<std::string>* log, std::string name) {
        auto* node = eng::createWith<UpdateLogger>();
        node->m_log = log;
        node->m_nameInLog = std::move(name);
        return node;
    }
    // Reports destruction through a flag outside the object, so a test can check it without
    // touching a freed node.
    ~UpdateLogger() override {
        if (m_destroyed) *m_destroyed = true;
    }
    void update(float dt) override {
        (void)dt;
        // Logged before the hook runs, so an update whose hook removes the node still leaves its
        // entry.
        m_log->push_back(m_nameInLog);
        if (m_hook) m_hook();
        // Touches the object after the hook: under ASan this fails if the hook freed the node.
        ++m_updates;
    }
    std::vector<std::string>* m_log = nullptr;
    std::string m_nameInLog;
    std::function<void()> m_hook;
    bool* m_destroyed = nullptr;
    int m_updates = 0;
};

class SchedulerTest : public ::testing::Test {
protected:
    // Reset on both sides, because the director is a singleton and the node tests leave it with a
    // running scene.
    void SetUp() override { test_support::ResetWorld(); }
    void TearDown() override { test_support::ResetWorld(); }

    // Frames of the whole director (actions, scheduler, scene hand-over, pool drain).
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->mainLoop(kDt);
    }
    // A running scene to put nodes into.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        // One frame completes the scene hand-over, so children added afterwards join a scene that
        // is already running. It also drains the pool, so the returned pointer owns nothing.
        frames(1);
        return scene;
    }

    eng::Scheduler scheduler;  // a scheduler of its own, for timer arithmetic
    // Only its address is used, as the key that groups timers; the value is never read.
    int target = 0;            // an opaque target
};

// --- Frame updates ---

TEST_F(SchedulerTest, FrameUpdatesRunInOrderOfSchedulingAndRescheduleGoesLast) {
    std::vector<std::string> log;
    eng::RefPtr<UpdateLogger> b = UpdateLogger::create(&log, "b");
    eng::RefPtr<UpdateLogger> a = UpdateLogger::create(&log, "a");
    eng::RefPtr<UpdateLogger> c = UpdateLogger::create(&log, "c");
    scheduler.scheduleUpdate(b.get(), false);
    scheduler.scheduleUpdate(a.get(), false);
    scheduler.scheduleUpdate(c.get(), false);
    scheduler.scheduleUpdate(b.get(), false);  // already scheduled: keeps its place
    scheduler.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));

    log.clear();
    scheduler.unscheduleUpdate(b.get());
    scheduler.scheduleUpdate(b.get(), false);
    scheduler.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(SchedulerTest, UpdatesUnscheduledOrAddedDuringAStepWaitForTheirTurn) {
    std::vector<std::string> log;
    eng::RefPtr<UpdateLogger> a = UpdateLogger::create(&log, "a");
    eng::RefPtr<UpdateLogger> b = UpdateLogger::create(&log, "b");
    eng::RefPtr<UpdateLogger> late = UpdateLogger::create(&log, "late");
    a->m_hook = [&] {
        scheduler.unscheduleUpdate(b.get());          // later in this very step: never runs
        scheduler.scheduleUpdate(late.get(), false);  // from the next step on
        a->m_hook = nullptr;
    };
    scheduler.scheduleUpdate(a.get(), false);
    scheduler.scheduleUpdate(b.get(), false);
    scheduler.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    scheduler.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "late"}));
}

// --- Timers ---

struct TimerCase {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits
    // and underscores only.
    const char* name;
    // In seconds; 0 means a run on every frame.
    float interval;
    // Runs after the first one: 0 gives a single run, 2 gives three.
    unsigned repeat;
    // A delay replaces the first interval instead of adding to it: delay 1 s with interval 0.25 s
    // runs first on frame 60, not 75. With no delay the first run comes after one interval.
    float delay;
    int frames;
    std::vector<int> expectedFrames;  // frame numbers (from 1) on which the callback runs
};

class SchedulerTimerTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(SchedulerTimerTest, FiresOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    std::vector<int> fired;
    int frame = 0;
    scheduler.schedule([&](float) { fired.push_back(frame); }, &target, c.interval, c.repeat,
                       c.delay, false, "timer");
    // The callback captures this same counter by reference, so it records the frame being stepped.
    for (frame = 1; frame <= c.frames; ++frame) scheduler.update(kDt);
    EXPECT_EQ(fired, c.expectedFrames);
    bool finite = c.repeat != eng::Scheduler::REPEAT_FOREVER;
    // A finite timer must be gone once its last run is done: with repeat 2, three runs make 3 < 3
    // false. The forever case is decided first, so its special repeat value does not matter in the
    // sum.
    EXPECT_EQ(scheduler.isScheduled("timer", &target), !finite || fired.size() < c.repeat + 1u);
}

// Multiples of n up to and including upTo: everyNth(6, 600) gives 6, 12, ... 600. n must be
// positive, or the loop does not end as intended.
std::vector<int> everyNth(int n, int upTo) {
    std::vector<int> out;
    for (int f = n; f <= upTo; f += n) out.push_back(f);
    return out;
}

constexpr unsigned kForever = eng::Scheduler::REPEAT_FOREVER;

// Expected frames are seconds times 60, so 0.1 s is 6 frames and a 0.05 s delay is 3. The long
// runs matter because 1/60 and 0.1 are not exact in binary: a rounding error that built up would
// shift a late firing by a frame.
INSTANTIATE_TEST_SUITE_P(
    Timers, SchedulerTimerTest,
    ::testing::Values(TimerCase{"OneShotAfterHalfASecond", 0.f, 0, 0.5f, 120, {30}},
                      TimerCase{"OneShotWithoutDelayNextFrame", 0.f, 0, 0.f, 10, {1}},
                      TimerCase{"EveryFrame", 0.f, kForever, 0.f, 5, {1, 2, 3, 4, 5}},
                      TimerCase{"EveryHalfSecond", 0.5f, kForever, 0.f, 120, {30, 60, 90, 120}},
                      TimerCase{"EveryTenthNoDrift", 0.1f, kForever, 0.f, 600, everyNth(6, 600)},
                      TimerCase{"EverySecondForAMinute", 1.f, kForever, 0.f, 3600,
                                everyNth(60, 3600)},
                      TimerCase{"ThreeTimesAfterADelay", 0.25f, 2, 1.f, 200, {60, 75, 90}},
                      TimerCase{"EveryFrameAfterADelay", 0.f, kForever, 0.05f, 6, {3, 4, 5, 6}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, OneShotScheduledFromAFrameUpdateCountsFromTheNextFrame) {
    // A combo window opened by a cut in a frame update closes 0.2 s later: 12 frames, not 11.
    std::vector<std::string> log;
    eng::RefPtr<UpdateLogger> opener = UpdateLogger::create(&log, "opener");
    int fired = 0, firedAtFrame = -1, frame = 0;
    opener->m_hook = [&] {
        scheduler.schedule(
            [&](float) {
                ++fired;
                firedAtFrame = frame;
            },
            &target, 0.f, 0, 0.2f, false, "window");
        opener->m_hook = nullptr;
    };
    scheduler.scheduleUpdate(opener.get(), false);
    // Frame 0 is the step in which the hook opens the window. If that step's own time counted, the
    // timer would fire on frame 11. The loop goes on to 20 so that a second firing would show.
    for (frame = 0; frame <= 20; ++frame) scheduler.update(kDt);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedAtFrame, 12);
}

TEST_F(SchedulerTest, LongFrameCoversSeveralIntervalsButAOneShotRunsOnce) {
    std::vector<float> repeating;
    int oneShot = 0, fine = 0;
    scheduler.schedule([&](float dt) { repeating.push_back(dt); }, &target, 0.25f, kForever, 0.f,
                       false, "quarter");
    scheduler.schedule([&](float) { ++oneShot; }, &target, 0.f, 0, 0.25f, false, "once");
    scheduler.schedule([&](float) { ++fine; }, &target, 0.001f, kForever, 0.f, false, "fine");
    scheduler.update(1.0f);  // a stalled frame
    // Each run receives the interval, not the length of the frame: 1 s holds four runs of 0.25 s.
    // That value is exact in binary, so comparing floats for equality works here.
    EXPECT_EQ(repeating, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(fine, static_cast<int>(eng::Scheduler::kMaxFiresPerFrame));
    // The capped timer dropped its backlog: the next normal frame fires it 16 times, not 1000.
    fine = 0;
    scheduler.update(kDt);
    // 1/60 s is about 16.7 ms, which holds 16 whole intervals of 1 ms.
    EXPECT_EQ(fine, 16);
    scheduler.update(10.f);
    EXPECT_EQ(oneShot, 1);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainLeavesOneTimerWithTheNewInterval) {
    int fires = 0;
    auto count = [&](float) { ++fires; };
    scheduler.schedule(count, &target, 0.5f, kForever, 0.f, false, "k");
    scheduler.schedule(count, &target, 0.25f, kForever, 0.f, false, "k");
    scheduler.schedule(count, &target, 0.25f, kForever, 0.f, false, "other");
    for (int i = 0; i < 60; ++i) scheduler.update(kDt);
    // Had the first "k" survived beside the second, its two runs would make 10; had the old
    // interval been kept, the sum would be 6.
    EXPECT_EQ(fires, 8);  // "k" and "other" four times each, no second "k"

    // From inside its own callback too.
    fires = 0;
    int self = 0;
    scheduler.schedule(
        [&](float) {
            ++self;
            scheduler.schedule([&](float) { ++self; }, &target, 0.5f, kForever, 0.f, false, "self");
        },
        &target, 0.5f, kForever, 0.f, false, "self");
    for (int i = 0; i < 120; ++i) scheduler.update(kDt);
    // The first callback runs on frame 30 and replaces itself; its successor counts from there and
    // runs on frames 60, 90 and 120.
    EXPECT_EQ(self, 4);
}

TEST_F(SchedulerTest, OneShotCanRearmItsOwnKeyFromItsCallback) {
    std::vector<int> fired;
    int frame = 0;
    // A named std::function, so that the callback can pass itself to schedule again.
    std::function<void(float)> again = [&](float) {
        fired.push_back(frame);
        if (fired.size() < 3) scheduler.schedule(again, &target, 0.f, 0, 0.1f, false, "combo");
    };
    scheduler.schedule(again, &target, 0.f, 0, 0.1f, false, "combo");
    for (frame = 1; frame <= 60; ++frame) scheduler.update(kDt);
    EXPECT_EQ(fired, (std::vector<int>{6, 12, 18}));
    // The third run does not rearm, so the key is free. In the earlier runs, finishing the old
    // one-shot must not remove the new timer under the same key.
    EXPECT_FALSE(scheduler.isScheduled("combo", &target));
}

TEST_F(SchedulerTest, RemovedTimersNeverFireAgainWhoeverRemovesThem) {
    // A second target, so that "killer" also removes a timer that is not its own target's.
    int other = 0;
    std::vector<std::string> log;
    // "self" removes itself, "killer" removes a timer later in the same step and one earlier.
    scheduler.schedule([&](float) { log.push_back("early"); }, &other, 0.f, kForever, 0.f, false,
                       "early");
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &target);
        },
        &target, 0.f, kForever, 0.f, false, "self");
    scheduler.schedule(
        [&](float) {
            log.push_back("killer");
            scheduler.unschedule("late", &target);
            scheduler.unschedule("early", &other);
        },
        &target, 0.f, kForever, 0.f, false, "killer");
    scheduler.schedule([&](float) { log.push_back("late"); }, &target, 0.f, kForever, 0.f, false,
                       "late");
    scheduler.update(kDt);
    scheduler.update(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "self", "killer", "killer"}));

    // A timer that covers several intervals in one frame and unschedules all of its target's.
    int multi = 0;
    scheduler.schedule(
        [&](float) {
            ++multi;
            scheduler.unscheduleAllForTarget(&target);
        },
        &target, 0.1f, kForever, 0.f, false, "multi");
    // One second covers ten intervals, but the first run removes the timer, so the other nine must
    // not happen.
    scheduler.update(1.f);
    scheduler.update(1.f);
    EXPECT_EQ(multi, 1);
    EXPECT_FALSE(scheduler.isScheduled("killer", &target));
}

TEST_F(SchedulerTest, PausedTargetKeepsItsTimeUntilResumed) {
    std::vector<int> fired;
    int frame = 0;
    scheduler.schedule([&](float) { fired.push_back(frame); }, &target, 0.5f, kForever, 0.f, false,
                       "k");
    for (frame = 1; frame <= 15; ++frame) scheduler.update(kDt);
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    // The counter carries on from 16, so frames 16 to 100 pass while paused. Had the pause
    // discarded the 15 frames already counted, the timer would fire on 130 instead of 115.
    for (; frame <= 100; ++frame) scheduler.update(kDt);
    scheduler.resumeTarget(&target);
    for (; frame <= 130; ++frame) scheduler.update(kDt);
    // 15 frames before the pause, 15 more after it (frames 101..115).
    EXPECT_EQ(fired, (std::vector<int>{115}));
}

// --- Timers and nodes ---

TEST_F(SchedulerTest, NodeOutsideTheRunningSceneDoesNotAdvanceUntilItEnters) {
    eng::Scene* scene = runScene();
    std::vector<std::string> log;
    eng::RefPtr<UpdateLogger> node = UpdateLogger::create(&log, "n");
    int fired = 0;
    node->scheduleUpdate();
    node->scheduleOnce([&](float) { ++fired; }, 0.1f, "once");
    frames(30);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(fired, 0);
    scene->addChild(node.get());
    // 0.1 s is six frames, so five are one short. The 30 frames spent outside the scene must not
    // have counted.
    frames(5);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);  // six frames after it entered

    // Taken out without clean-up it pauses; put back it goes on.
    node->removeFromParentAndCleanup(false);
    frames(10);
    EXPECT_EQ(log.size(), 6u);
    scene->addChild(node.get());
    frames(1);
    EXPECT_EQ(log.size(), 7u);
}

TEST_F(SchedulerTest, CleanupEndsUpdatesAndTimersAndTheNodeIsFreed) {
    eng::Scene* scene = runScene();
    std::vector<std::string> log;
    bool destroyed = false;
    UpdateLogger* node = UpdateLogger::create(&log, "n");
    node->m_destroyed = &destroyed;
    int ticks = 0;
    scene->addChild(node);
    node->scheduleUpdate();
    node->schedule([&](float) { ++ticks; }, 0.f, "tick");
    frames(2);
    EXPECT_EQ(ticks, 2);
    node->removeFromParent();
    // The frames above drained the pool, leaving the parent as the last owner, so removal frees
    // the node at once. This fails if its update or timer still holds a reference.
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(eng::Director::getInstance()->getScheduler()->isScheduled("tick", node));
    frames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SchedulerTest, NodeMayRemoveItselfFromItsOwnUpdateOrTimer) {
    eng::Scene* scene = runScene();
    std::vector<std::string> log;
    bool destroyedA = false, destroyedB = false;
    UpdateLogger* a = UpdateLogger::create(&log, "a");
    a->m_destroyed = &destroyedA;
    // Captures the bare pointer: a RefPtr stored in the node's own hook would keep the node alive
    // for ever.
    a->m_hook = [a] { a->removeFromParent(); };
    scene->addChild(a);
    a->scheduleUpdate();

    UpdateLogger* b = UpdateLogger::create(&log, "b");
    b->m_destroyed = &destroyedB;
    scene->addChild(b);
    b->scheduleOnce(
        [b, &log](float) {
            b->removeFromParent();
            log.push_back(b->m_nameInLog + " still readable");  // retained through the call
        },
        0.f, "leave");
    // Otherwise the pool would keep both nodes alive during the frame, and the test would not show
    // that the scheduler itself holds them through their callbacks.
    eng::AutoreleasePool::getInstance().clear();  // the parent is now their only owner
    frames(1);
    EXPECT_TRUE(destroyedA);
    EXPECT_TRUE(destroyedB);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b still readable"}));
    frames(2);
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
