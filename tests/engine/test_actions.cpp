// Actions and the ActionManager: end values, timing to the frame, sequences and their
// call-backs, reverse, moves that add up, call-backs that remove their node, repeat-forever,
// paused targets and tags. Every frame is 1/60 s.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/action_manager.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/test_world.h"

namespace {

// A sixtieth is not exact in binary, so sums of kDt are rounded. The tests still expect whole
// frame counts: 0.1 s is 6 frames, 0.25 s is 15, 0.5 s is 30.
constexpr float kDt = 1.f / 60.f;

// A node that reports its own destruction through a flag of the caller's. The flag must outlive
// the node, as the destructor writes through the pointer.
class Tracked : public eng::Node {
public:
    static Tracked* create(bool* destroyed) {
        auto* node = eng::createWith<Tracked>();
        node->m_destroyed = destroyed;
        return node;
    }
    ~Tracked() override {
        if (m_destroyed) *m_destroyed = true;
    }
    bool* m_destroyed = nullptr;
};

// Each test starts with a reset world and a running scene that has already been through one frame.
// The frame counter is therefore 1 when a test body begins, and tests compare against a saved
// start value instead of counting from zero.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ResetWorld();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
    }
    void TearDown() override { test_support::ResetWorld(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the loop runs, so a call-back fired inside mainLoop reads the number
            // of the frame it is in: the first frame after a saved start is start + 1.
            ++frame;
            eng::Director::getInstance()->mainLoop(kDt);
        }
    }
    // A node in the running scene at (10, 20).
    eng::Node* addNode() {
        eng::Node* node = eng::Node::create();
        node->setPosition(10.f, 20.f);
        // Being in the running scene is what lets the node's actions advance; outside it they are
        // held.
        scene->addChild(node);
        return node;
    }
    // Doubles as the test for being finished: an action that ends is dropped in that same frame,
    // so zero means everything is done.
    size_t running(const eng::Node* node) const { return node->getNumberOfRunningActions(); }

    eng::Scene* scene = nullptr;
    int frame = 0;
};

// --- End values and timing ---

struct EndValueCase {
    const char* name;
    // May be null when the node's defaults will do; it runs before the action is made and started.
    std::function<void(eng::Node*)> prepare;
    // A factory, because the case table is built outside any test. The action itself has to be
    // created after SetUp has reset the world.
    std::function<eng::Action*()> make;  // every action lasts half a second
    std::function<float(const eng::Node*)> read;
    // Compared within 1e-3, since it is an interpolated value; atTheEnd is compared for equality.
    float afterOneFrame;
    float atTheEnd;
};

class ActionEndValueTest : public ActionTest, public ::testing::WithParamInterface<EndValueCase> {};

// The first frame must already count as a full step, one thirtieth of the way. Frames 2 to 29 must
// leave the action running, frame 30 must end it, and exact equality there rejects an action that
// merely adds up rounded steps.
TEST_P(ActionEndValueTest, FirstFrameMovesADtAndFrameThirtyLandsExactly) {
    const EndValueCase& c = GetParam();
    eng::Node* node = addNode();
    if (c.prepare) c.prepare(node);
    node->runAction(c.make());
    frames(1);
    EXPECT_NEAR(c.read(node), c.afterOneFrame, 1e-3f);
    frames(28);
    EXPECT_EQ(running(node), 1u) << "finished early";
    EXPECT_NE(c.read(node), c.atTheEnd);
    frames(1);
    EXPECT_EQ(c.read(node), c.atTheEnd);  // exactly, not nearly
    EXPECT_EQ(running(node), 0u);
    // Five idle frames show that nothing goes on writing to the node once the action has ended.
    frames(5);
    EXPECT_EQ(c.read(node), c.atTheEnd);
}

float posX(const eng::Node* n) {
    return n->getPositionX();
}
float posY(const eng::Node* n) {
    return n->getPositionY();
}

// First-frame values are start plus a thirtieth of the way. Opacity is a whole number, so its
// fractions vanish: 200 fading out gives 193.33, read as 193, and 10 fading in gives 10 + 245 / 30
// = 18.17, read as 18. The fade-in cases also show that the fade begins at the node's current
// opacity, not at zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionEndValueTest,
    ::testing::Values(
        EndValueCase{"MoveToX", nullptr,
                     [] {
                         return eng::MoveTo::create(0.5f, {100.3f, -7.1f});
                     },
                     posX, 10.f + 90.3f / 30.f, 100.3f},
        EndValueCase{"MoveToY", nullptr,
                     [] {
                         // From y = 20 to -7.1 is a way of -27.1, so the first frame moves about
                         // -0.9.
                         return eng::MoveTo::create(0.5f, {100.3f, -7.1f});
                     },
                     posY, 20.f - 27.1f / 30.f, -7.1f},
        EndValueCase{"MoveByX", nullptr,
                     [] {
                         return eng::MoveBy::create(0.5f, {33.3f, -9.9f});
                     },
                     posX, 10.f + 33.3f / 30.f, 10.f + 33.3f},
        EndValueCase{"MoveByY", nullptr,
                     [] {
                         return eng::MoveBy::create(0.5f, {33.3f, -9.9f});
                     },
                     posY, 20.f - 9.9f / 30.f, 20.f + -9.9f},
        EndValueCase{"ScaleTo", nullptr, [] { return eng::ScaleTo::create(0.5f, 2.3f); },
                     [](const eng::Node* n) { return n->getScale(); }, 1.f + 1.3f / 30.f, 2.3f},
        EndValueCase{"ScaleToY", nullptr, [] { return eng::ScaleTo::create(0.5f, 0.7f, 0.1f); },
                     [](const eng::Node* n) { return n->getScaleY(); }, 1.f - 0.9f / 30.f, 0.1f},
        EndValueCase{"RotateByClockwiseDegrees", [](eng::Node* n) { n->setRotation(10.f); },
                     [] { return eng::RotateBy::create(0.5f, 90.f); },
                     [](const eng::Node* n) { return n->getRotation(); }, 13.f, 100.f},
        EndValueCase{"FadeOut", [](eng::Node* n) { n->setOpacity(200); },
                     [] { return eng::FadeOut::create(0.5f); },
                     [](const eng::Node* n) { return float(n->getOpacity()); }, 193.f, 0.f},
        EndValueCase{"FadeIn", [](eng::Node* n) { n->setOpacity(10); },
                     [] { return eng::FadeIn::create(0.5f); },
                     [](const eng::Node* n) { return float(n->getOpacity()); }, 18.f, 255.f},
        EndValueCase{"FadeInFromHalf", [](eng::Node* n) { n->setOpacity(128); },
                     [] { return eng::FadeIn::create(0.5f); },
                     [](const eng::Node* n) { return float(n->getOpacity()); }, 132.f, 255.f},
        // A delay changes nothing: read how many frames it has been running instead.
        EndValueCase{"DelayTime", nullptr, [] { return eng::DelayTime::create(0.5f); },
                     [](const eng::Node* n) { return float(n->getNumberOfRunningActions()); }, 1.f,
                     0.f}),
    [](const ::testing::TestParamInfo<EndValueCase>& info) {
        // The case name becomes the end of the test's name. GoogleTest needs these to be unique
        // and free of spaces.
        return std::string(info.param.name);
    });

TEST_F(ActionTest, ZeroDurationEndsInItsFirstFrameAndLongerActionsTakeTheirFrames) {
    eng::Node* node = addNode();
    node->runAction(eng::MoveTo::create(0.f, {5.f, 5.f}));
    EXPECT_EQ(node->getPosition(), eng::Vec2(10.f, 20.f));  // nothing happens before a frame
    frames(1);
    EXPECT_EQ(node->getPosition(), eng::Vec2(5.f, 5.f));

    node->runAction(eng::MoveBy::create(1.0f, {60.f, 0.f}));
    // One frame short of the full second, to catch an action that ends early through rounding.
    frames(59);
    EXPECT_EQ(running(node), 1u);
    frames(1);
    EXPECT_EQ(running(node), 0u);
    EXPECT_EQ(node->getPosition(), eng::Vec2(65.f, 5.f));
}

// --- Sequences ---

TEST_F(ActionTest, SequenceRunsItsCallbacksOnTheirFrames) {
    eng::Node* node = addNode();
    std::vector<std::pair<std::string, int>> calls;
    // The inner lambda copies the name pointer but refers to calls, which must therefore outlive
    // the sequence. The frame number is read when the call-back fires, not when it is made.
    auto mark = [&](const char* name) {
        return eng::CallFunc::create([&calls, this, name] { calls.emplace_back(name, frame); });
    };
    int start = frame;
    // The first delay ends on frame 30 and the move on frame 45. Call-backs and the zero delay
    // take no time, so the last three marks must all fire within frame 45 instead of using a frame
    // each.
    node->runAction(eng::Sequence::create(mark("start"), eng::DelayTime::create(0.5f), mark("half"),
                                          eng::MoveBy::create(0.25f, {10.f, 0.f}), mark("moved"),
                                          mark("same frame"), eng::DelayTime::create(0.f),
                                          mark("after a zero delay"), nullptr));
    // Fifteen frames more than the sequence needs, so a call-back that fired twice would show up
    // in the list.
    frames(60);
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, int>>{{"start", start + 1},
                                                        {"half", start + 30},
                                                        {"moved", start + 45},
                                                        {"same frame", start + 45},
                                                        {"after a zero delay", start + 45}}));
    EXPECT_EQ(node->getPositionX(), 20.f);
    EXPECT_EQ(running(node), 0u);
}

TEST_F(ActionTest, SequenceFromAVectorSkipsAFailedCreateAndCanBeNested) {
    eng::Node* node = addNode();
    int calls = 0;
    eng::Sequence* inner = eng::Sequence::create(eng::MoveBy::create(0.25f, {0.f, 10.f}),
                                                 eng::CallFunc::create([&] { ++calls; }));
    // The null entry stands for a create that failed; it is left out, giving three members of 0.25
    // s. The clone is a separate action with its own progress, yet its call-back still adds to the
    // same counter.
    eng::Sequence* outer = eng::Sequence::create(std::vector<eng::FiniteTimeAction*>{
        eng::MoveBy::create(0.25f, {10.f, 0.f}), nullptr, inner, inner->clone()});
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getActionCount(), 3u);
    EXPECT_FLOAT_EQ(outer->getDuration(), 0.75f);
    node->runAction(outer);
    // Half a second covers the outer move and the first inner sequence: 10 to the right, 10 up,
    // one call. The clone's round follows in the next 15 frames.
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), eng::Vec2(20.f, 30.f));
    frames(15);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getPosition(), eng::Vec2(20.f, 40.f));
    EXPECT_EQ(running(node), 0u);
}

// --- Reverse ---

TEST_F(ActionTest, ReverseOfAMoveGoesBackAndASequenceReversesItsOrder) {
    eng::Node* node = addNode();
    eng::MoveBy* there = eng::MoveBy::create(0.5f, {30.f, -12.f});
    // The reverse is taken before the move has run, so it has to come from the move's offset and
    // not from any position visited.
    node->runAction(eng::Sequence::create(there, there->reverse(), nullptr));
    frames(30);
    EXPECT_EQ(node->getPosition(), eng::Vec2(40.f, 8.f));
    frames(30);
    EXPECT_EQ(node->getPosition(), eng::Vec2(10.f, 20.f));

    // Reversed sequence: the second move first, after the same delay.
    std::vector<std::string> order;
    eng::Sequence* forth = eng::Sequence::create(
        eng::MoveBy::create(0.25f, {8.f, 0.f}),
        eng::CallFunc::create([&] { order.push_back("a"); }), eng::DelayTime::create(0.25f),
        eng::MoveBy::create(0.25f, {0.f, 4.f}));
    // Backwards this reads: 4 down, the delay, the call-back, 8 to the left. The forward sequence
    // itself is not run, so from (10, 20) the node goes to (10, 16) and ends at (2, 16).
    eng::Sequence* back = forth->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 0.75f);
    node->runAction(back);
    frames(15);
    EXPECT_EQ(node->getPosition(), eng::Vec2(10.f, 16.f));
    EXPECT_TRUE(order.empty());
    frames(15);
    EXPECT_EQ(order.size(), 1u);  // the call-back comes after the delay
    frames(15);
    EXPECT_EQ(node->getPosition(), eng::Vec2(2.f, 16.f));

    // No natural reverse: null rather than a wrong action.
    EXPECT_EQ(eng::MoveTo::create(1.f, {0.f, 0.f})->reverse(), nullptr);
    // One member without a reverse, here the ScaleTo, makes the whole sequence irreversible; a
    // partly reversed one would not lead back.
    EXPECT_EQ(
        eng::Sequence::create(eng::MoveBy::create(1.f, {1.f, 0.f}), eng::ScaleTo::create(1.f, 2.f))
            ->reverse(),
        nullptr);
    EXPECT_NE(eng::FadeOut::create(1.f)->reverse(), nullptr);
}

// --- Moves add up ---

TEST_F(ActionTest, MovesOnOneNodeAddUp) {
    eng::Node* node = addNode();
    node->runAction(eng::MoveBy::create(0.5f, {30.f, 0.f}));
    // The shorter move ends at frame 15 while the other goes on. The longer one must not put y
    // back to the value it started from.
    node->runAction(eng::MoveBy::create(0.25f, {0.f, 20.f}));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.f, 1e-3f);

    // A move plus game code that pushes the node one point a frame.
    node->schedule([node](float) { node->setPositionX(node->getPositionX() + 1.f); }, 0.f, "push");
    node->runAction(eng::MoveBy::create(0.5f, {-30.f, 0.f}));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3f);  // -30 by the move, +30 by the code
    // Must stop here, or the push would add another 30 points to the next check.
    node->unschedule("push");

    // MoveTo keeps another move's motion on top of its own.
    node->runAction(eng::MoveTo::create(0.5f, {0.f, 0.f}));
    node->runAction(eng::MoveBy::create(0.5f, {5.f, 5.f}));
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 5.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 5.f, 1e-3f);
}

// --- Call-backs that change the node or its actions ---

TEST_F(ActionTest, CallbackMayRemoveItsOwnNode) {
    bool destroyed = false;
    Tracked* node = Tracked::create(&destroyed);
    scene->addChild(node);
    int after = 0;
    node->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.1f), eng::CallFunc::create([node] { node->removeFromParent(); }),
        eng::CallFunc::create([&] { ++after; }), eng::MoveBy::create(1.f, {1.f, 1.f}), nullptr));
    // A second action on the same node, started after the first. In the frame of the removal its
    // turn is still to come, and it must be skipped.
    node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kDt), eng::CallFunc::create([&] { ++after; }))));
    eng::AutoreleasePool::getInstance().clear();  // the scene and the actions own it now
    frames(5);
    // Taken one frame before the removal, so a count made during frame 6 itself would break the
    // comparison.
    int beforeRemoval = after;
    frames(1);  // frame 6: 0.1 s
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, beforeRemoval);  // nothing after the removal, not even in the same frame
    frames(5);
    EXPECT_EQ(after, beforeRemoval);
}

TEST_F(ActionTest, CallbackMayStopEveryActionOrRunNewOnes) {
    eng::Node* node = addNode();
    node->runAction(eng::MoveBy::create(1.f, {60.f, 0.f}));
    // The stop comes from inside a member of the sequence being stopped, so its last move must not
    // start either. The plain move was started first and still takes its fifteenth step at one
    // point a frame: 10 + 15 = 25.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.25f),
                                          eng::CallFunc::create([node] { node->stopAllActions(); }),
                                          eng::MoveBy::create(1.f, {0.f, 100.f}), nullptr));
    frames(40);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);  // stopped after 15 frames
    EXPECT_EQ(node->getPositionY(), 20.f);
    EXPECT_EQ(running(node), 0u);

    // A call-back that starts another action: it begins with the next frame.
    eng::Vec2 start = node->getPosition();
    node->runAction(eng::CallFunc::create([node] {
        node->runAction(eng::MoveBy::create(0.5f, {0.f, 30.f}));
    }));
    frames(1);
    EXPECT_EQ(node->getPosition(), start);
    // The one left is the new move; the call-back's own action has already finished and gone.
    EXPECT_EQ(running(node), 1u);
    frames(30);
    EXPECT_EQ(node->getPositionY(), start.y + 30.f);
}

// --- Repeat-forever ---

TEST_F(ActionTest, RepeatForeverRestartsOnTheFrameItEnds) {
    eng::Node* node = addNode();
    std::vector<int> rounds;
    eng::Action* repeat = node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.25f, {10.f, 0.f}),
                              eng::CallFunc::create([&] { rounds.push_back(frame); }), nullptr)));
    int start = frame;
    frames(60);
    // Rounds follow each other without a gap. A restart that waited for another frame would put
    // the second end at start + 31.
    EXPECT_EQ(rounds, (std::vector<int>{start + 15, start + 30, start + 45, start + 60}));
    EXPECT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(running(node), 1u);
    EXPECT_FALSE(repeat->isDone());

    // A zero-duration round runs once per frame; a reversed repeat turns the other way.
    int ticks = 0;
    // With no duration to use up, the repeat must still hand back control after one round, or the
    // frame would never end.
    node->runAction(eng::RepeatForever::create(eng::CallFunc::create([&] { ++ticks; })));
    node->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5f, 90.f))->reverse());
    // One full turn of the reversed rotation, so the angle reads -90 before its next round begins.
    frames(30);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(node->getRotation(), -90.f);
    node->stopAction(repeat);
    EXPECT_EQ(running(node), 2u);
}

// --- Manager: paused targets, tags, ownership ---

TEST_F(ActionTest, NodeOutsideTheRunningSceneHoldsItsActionsUntilItEnters) {
    // With no parent to hold the node, this reference keeps it alive before it enters the scene
    // and while it is taken out again.
    eng::RefPtr<eng::Node> node = eng::Node::create();
    node->runAction(eng::MoveBy::create(0.5f, {30.f, 0.f}));
    frames(10);
    EXPECT_EQ(node->getPositionX(), 0.f);
    scene->addChild(node.get());
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 15.f, 1e-3f);
    // Without clean-up the move is kept and merely paused at its halfway point; it resumes on
    // re-entry and covers the remaining 15 points.
    node->removeFromParentAndCleanup(false);
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 15.f, 1e-3f);
    scene->addChild(node.get());
    frames(15);
    EXPECT_EQ(node->getPositionX(), 30.f);
}

TEST_F(ActionTest, TagsFindAndStopOneAction) {
    eng::Node* node = addNode();
    eng::Action* a = eng::MoveBy::create(1.f, {10.f, 0.f});
    a->setTag(7);
    eng::Action* b = eng::ScaleTo::create(1.f, 3.f);
    b->setTag(8);
    node->runAction(a);
    node->runAction(b);
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // Read before the next frame, while the pool still holds the stopped action.
    EXPECT_EQ(a->getTarget(), nullptr);
    frames(60);
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(node->getScale(), 3.f);
}

TEST_F(ActionTest, RunningActionsKeepTheirNodeAliveAndCleanupLetsItGo) {
    bool destroyed = false;
    // Deliberately not added to the scene, so no parent keeps it alive and its move stays paused
    // in the manager.
    Tracked* node = Tracked::create(&destroyed);
    eng::MoveBy* move = eng::MoveBy::create(10.f, {1.f, 0.f});
    node->runAction(move);
    frames(2);  // the pool has let go of both; only the manager holds them
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(move->getTarget(), node);
    node->stopAllActions();
    EXPECT_FALSE(destroyed);  // lives on to the end of the frame
    frames(1);
    EXPECT_TRUE(destroyed);

    // Nor does a node leave with clean-up while its action is mid-step.
    bool destroyed2 = false;
    Tracked* other = Tracked::create(&destroyed2);
    scene->addChild(other);
    // Removal drops both the parent's hold and the running action, so something must keep the node
    // alive until its step is over. The checks inside the call-back prove that; the one after the
    // frame proves that the hold is then released.
    other->runAction(eng::CallFunc::create([&] {
        other->removeFromParent();
        EXPECT_FALSE(destroyed2);
        other->setPosition(1.f, 1.f);  // still a live object
    }));
    frames(1);
    EXPECT_TRUE(destroyed2);
}

}  // namespace
