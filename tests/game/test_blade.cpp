// The blade: fingers fed through the engine's dispatcher in design points, the sqrt(24) move
// threshold on the truncated squared distance, the five-point list, the decay of one point every
// second drawn frame (paused or not), a second finger, cancelled and lifted touches.
#include <gtest/gtest.h>

#include <vector>

#include "app/GlobalState.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "game_test_fixture.h"
#include "items/CEffectMgr.h"
#include "play/CFruit.h"
#include "play/CFruitManage.h"
#include "play/CPlayer.h"
#include "status/CPlayerScore.h"

namespace {

using game_test::GameTest;
using game_test::Near;

class BladeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* play = eng::Layer::create();
        scene->addChild(play);
        m_blade = CPlayer::getInstance();
        play->addChild(m_blade, 10);
        run(scene);
    }

    std::vector<eng::Vec2> points() const {
        std::vector<eng::Vec2> out;
        for (int i = 0; i < m_blade->getPointNum(); ++i) out.push_back(m_blade->getPoint(i));
        return out;
    }
    // Frames until the list is empty, at most `limit`.
    int framesUntilEmpty(int limit) {
        int frames = 0;
        while (m_blade->getPointNum() > 0 && frames < limit) {
            frame();
            ++frames;
        }
        return frames;
    }
    // A finger down at `start` moving in steps of (dx, 0) `steps` times.
    void swipe(eng::Vec2 start, float dx, int steps) {
        down(start.x, start.y);
        for (int i = 1; i <= steps; ++i) move(start.x + dx * float(i), start.y);
    }

    CPlayer* m_blade = nullptr;
};

// --- Threshold ---

TEST_F(BladeTest, MoveCountsOnlyWhenTheTruncatedSquaredDistanceExceeds24) {
    struct Case {
        eng::Vec2 to;
        bool moves;
    } const cases[] = {
        {{104.f, 102.f}, false},      // 20
        {{104.8989f, 100.f}, false},  // 23.99
        {{104.95f, 100.f}, false},    // 24.5 truncates to 24
        {{100.f, 95.f}, true},        // 25
        {{103.f, 104.f}, true},       // 25
        {{105.f, 100.1f}, true},      // 25.01
    };
    for (const Case& c : cases) {
        down(100.f, 100.f);
        move(c.to.x, c.to.y);
        EXPECT_EQ(m_blade->getMove(), c.moves) << c.to.x << ", " << c.to.y;
        EXPECT_EQ(m_blade->getPointNum(), c.moves ? 2 : 1) << c.to.x << ", " << c.to.y;
        EXPECT_TRUE(Near(m_blade->getPlayerPos(), c.to));
        up(c.to.x, c.to.y);
    }
}

TEST_F(BladeTest, WiggleBelowThresholdNeverMovesButFollowsTheFinger) {
    down(200.f, 200.f);
    EXPECT_FALSE(m_blade->getMove());
    const eng::Vec2 wiggle[] = {
        {202.f, 202.f}, {198.f, 201.f}, {201.f, 197.f}, {204.f, 198.f}, {197.f, 203.f}};
    for (const eng::Vec2& p : wiggle) {
        move(p.x, p.y);
        EXPECT_FALSE(m_blade->getMove());
        EXPECT_TRUE(Near(m_blade->getPlayerPos(), p));
    }
    EXPECT_EQ(points(), (std::vector<eng::Vec2>{{200.f, 200.f}}));
}

TEST_F(BladeTest, FirstRealMoveGivesTwoPointsAndEachMoveIsMeasuredFromTheNewestPoint) {
    down(100.f, 100.f);
    move(110.f, 100.f);
    EXPECT_TRUE(m_blade->getMove());
    EXPECT_EQ(points(), (std::vector<eng::Vec2>{{100.f, 100.f}, {110.f, 100.f}}));
    // 4 points from the newest but 14 from the first: not a move.
    move(114.f, 100.f);
    EXPECT_EQ(m_blade->getPointNum(), 2);
    move(116.f, 100.f);
    EXPECT_EQ(points().back(), (eng::Vec2{116.f, 100.f}));
}

// --- Five points ---

TEST_F(BladeTest, SixthPointDropsTheOldestAndKeepsFive) {
    swipe({100.f, 300.f}, 10.f, 4);
    ASSERT_EQ(m_blade->getPointNum(), 5);
    move(150.f, 300.f);
    move(160.f, 300.f);
    EXPECT_EQ(points(),
              (std::vector<eng::Vec2>{
                  {120.f, 300.f}, {130.f, 300.f}, {140.f, 300.f}, {150.f, 300.f}, {160.f, 300.f}}));
    EXPECT_TRUE(m_blade->getMove());
}

// --- Decay ---

TEST_F(BladeTest, FivePointsDecayOneEverySecondFrameAndTheFlagGoesWhenEmpty) {
    for (bool paused : {false, true}) {
        g_nPause = paused;
        swipe({100.f, 300.f}, 10.f, 4);
        ASSERT_EQ(m_blade->getPointNum(), 5);
        std::vector<int> counts;
        for (int i = 0; i < 10; ++i) {
            frame();
            counts.push_back(m_blade->getPointNum());
            if (counts.back() == 1) {  // the oldest go first: the finger's last point stays
                EXPECT_EQ(m_blade->getPoint(0), (eng::Vec2{140.f, 300.f}));
            }
        }
        // A point goes on every second frame, whichever phase the toggle was in.
        for (size_t i = 2; i < counts.size(); ++i) EXPECT_EQ(counts[i - 2] - counts[i], 1);
        EXPECT_EQ(counts.back(), 0) << "paused " << paused;
        // The flag outlives the last point by one decay step at most.
        EXPECT_TRUE(m_blade->getMove());
        frame(2);
        EXPECT_FALSE(m_blade->getMove()) << "paused " << paused;
        up(140.f, 300.f);
    }
}

TEST_F(BladeTest, RestingFingerStopsCuttingAndMovesOnFromTheLastPointItHad) {
    down(100.f, 100.f);
    move(200.f, 100.f);
    framesUntilEmpty(10);
    frame(2);
    ASSERT_FALSE(m_blade->getMove());
    // The empty list still remembers (200, 100): a step of 3 from there is a wiggle...
    move(203.f, 100.f);
    EXPECT_FALSE(m_blade->getMove());
    EXPECT_EQ(m_blade->getPointNum(), 0);
    // ...a step of 6 cuts again.
    move(206.f, 100.f);
    EXPECT_TRUE(m_blade->getMove());
    EXPECT_EQ(points(), (std::vector<eng::Vec2>{{206.f, 100.f}}));
}

TEST_F(BladeTest, HiddenBladeNeitherDecaysNorDraws) {
    swipe({100.f, 300.f}, 10.f, 4);
    m_blade->setVisible(false);
    frame(10);
    EXPECT_EQ(m_blade->getPointNum(), 5);
}

// --- Fingers ---

TEST_F(BladeTest, SecondFingerRestartsTheListAndEitherFingerFeedsTheBlade) {
    swipe({100.f, 100.f}, 50.f, 2);
    ASSERT_TRUE(m_blade->getMove());
    down(500.f, 300.f, 1);
    EXPECT_FALSE(m_blade->getMove());
    EXPECT_EQ(points(), (std::vector<eng::Vec2>{{500.f, 300.f}}));
    EXPECT_TRUE(Near(m_blade->getPlayerPos(), {500.f, 300.f}));
    // The first finger moves on: measured against the second finger's point.
    move(210.f, 100.f, 0);
    EXPECT_TRUE(m_blade->getMove());
    EXPECT_EQ(points().back(), (eng::Vec2{210.f, 100.f}));
    // Both move in one event: only the first of the list counts.
    dispatcher()->touchesMoved({{1, {600.f, 300.f}}, {0, {300.f, 100.f}}});
    EXPECT_TRUE(Near(m_blade->getPlayerPos(), {600.f, 300.f}));
    EXPECT_EQ(points().back(), (eng::Vec2{600.f, 300.f}));
}

TEST_F(BladeTest, CancelledTouchLeavesTheFlagForTheDecayToClear) {
    swipe({100.f, 100.f}, 50.f, 2);
    dispatcher()->touchesCancelled({{0, {200.f, 100.f}}});
    EXPECT_TRUE(m_blade->getMove());
    EXPECT_EQ(m_blade->getPointNum(), 3);
    frame(10);
    EXPECT_FALSE(m_blade->getMove());
}

TEST_F(BladeTest, LiftedFingerStopsCuttingAtOnceButTheTrailStays) {
    swipe({100.f, 100.f}, 50.f, 3);
    up(250.f, 100.f);
    EXPECT_FALSE(m_blade->getMove());
    EXPECT_EQ(m_blade->getPointNum(), 4);
}

TEST_F(BladeTest, LiftedFingerClosesTheComboWindowAtOnceAndPaysIt) {
    image("fruit/fruit1_1.png", 80, 80);
    // The cuts put halves, a stain and a spray on the effects layer, as in a game.
    m_blade->getParent()->addChild(CEffectMgr::getInstance(), 2);
    CFruitManage* fruit = CFruitManage::getInstance();
    m_blade->getParent()->addChild(fruit, 6);
    g_nPause = false;
    std::vector<CFruit*> thrown;
    for (float x : {300.f, 420.f, 540.f}) thrown.push_back(fruit->PutFruit({x, 320.f}, 1));

    down(180.f, 320.f);
    // The finger follows each fruit; a frame whose scan removes the fruit cut before tests
    // nothing else, so it may take two.
    for (CFruit* f : thrown) {
        for (int tries = 0; tries < 3 && f->getFruit()->isVisible(); ++tries) {
            const eng::Vec2 at = f->getFruit()->getPosition();
            move(at.x, at.y);
            frame();
        }
        EXPECT_FALSE(f->getFruit()->isVisible());
    }
    ASSERT_TRUE(fruit->getComboOpen());
    EXPECT_EQ(fruit->getHitCount(), 3);
    EXPECT_EQ(CPlayerScore::getInstance()->getCurScore(), 3);

    // Well inside the 0.2 s window: the lift closes it now, with the bonus for three.
    up(540.f, 320.f);
    EXPECT_FALSE(fruit->getComboOpen());
    EXPECT_EQ(fruit->getHitCount(), 1);
    EXPECT_EQ(CPlayerScore::getInstance()->getCurScore(), 8);
    // The window's own close does not come on top.
    frame(20);
    EXPECT_EQ(CPlayerScore::getInstance()->getCurScore(), 8);
}

TEST_F(BladeTest, BladeOutsideTheRunningSceneHearsNothing) {
    CPlayer::DelPlayer();
    CPlayer* loose = CPlayer::getInstance();  // never added to a scene
    down(100.f, 100.f);
    move(200.f, 100.f);
    EXPECT_EQ(loose->getPointNum(), 0);
    EXPECT_FALSE(loose->getMove());
    EXPECT_EQ(m_blade->getPointNum(), 2);  // the one in the scene still does
}

}  // namespace
