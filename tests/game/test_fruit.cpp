// A thrown object: its climb against the closed sum of its speeds, one step per frame at most,
// the sideways direction from where it is thrown, standing still (and spinning) while paused,
// and the straight knock-away line that takes a bomb off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "test_fruit_fixture.h"

namespace {

using fruit_test::FieldTest;

// The smallest seed whose second draw (the vertical speed) gives 22 + extra.
long SeedForVerticalSpeed(int extra) {
    for (long seed = 0;; ++seed) {
        eng::Rand48 mirror;
        mirror.seed(seed);
        mirror.next();
        if (mirror.next() % 2 == extra) return seed;
    }
}

class FruitTest : public FieldTest {
protected:
    CFruit* throwAt(eng::Vec2 pos, int kind, long seed = 0) {
        eng::srand48Game(seed);
        CFruit* fruit = CFruit::create();
        m_play->addChild(fruit);
        fruit->CreateFruit(pos, kind);
        return fruit;
    }
    eng::Vec2 at(const CFruit* fruit) const { return fruit->getFruit()->getPosition(); }
    float halfWidth() const { return m_director->getVisibleSize().width / 2.f; }
};

// --- Climb ---

TEST_F(FruitTest, ClimbMatchesTheClosedSumOfItsSpeedsThenTurnsPastATinyPositiveStep) {
    // From v the speed loses 0.5 a step down to 1 (2v - 2 steps), then 0.2 a step: 0.8, 0.6,
    // 0.4, 0.2. Then the double-precision subtraction leaves a tiny positive speed, and the fall
    // goes -0.2, -0.7, ...
    struct Climb {
        int start;
        float rise;
        int steps;
    };
    for (const Climb c : {Climb{22, 474.5f, 46}, Climb{23, 519.f, 48}}) {
        SCOPED_TRACE(c.start);
        const eng::Vec2 start{300.f, -100.f};
        CFruit* fruit = throwAt(start, 1, SeedForVerticalSpeed(c.start - 22));
        ASSERT_EQ(fruit->getSpeedY(), float(c.start));
        fruit->ControlSch(0.025f);  // above 1/60 and up to 2/60: a step every second frame

        std::vector<float> speeds;
        std::vector<int> stepFrames;
        float top = start.y;
        for (int f = 1; f <= 2 * (c.steps + 4); ++f) {
            const float before = fruit->getSpeedY();
            frame();
            if (fruit->getSpeedY() != before) {
                speeds.push_back(fruit->getSpeedY());
                stepFrames.push_back(f);
            }
            top = std::max(top, at(fruit).y);
        }
        ASSERT_GE(speeds.size(), size_t(c.steps + 3));
        double rise = 0.0;
        for (int i = 0; i < c.steps; ++i) {
            EXPECT_GE(speeds[size_t(i)], 0.2f) << "step " << i + 1;
            rise += speeds[size_t(i)];
        }
        EXPECT_NEAR(rise, c.rise, 1e-4);
        EXPECT_NEAR(speeds[size_t(c.steps - 5)], 1.0f, 1e-6);
        // What 0.2 taken off in double precision leaves of 0.20000003f; single precision would
        // leave 2.98e-8 instead.
        EXPECT_FLOAT_EQ(speeds[size_t(c.steps)], 3.2782555e-08f);
        EXPECT_NEAR(speeds[size_t(c.steps + 1)], -0.2f, 1e-6);
        EXPECT_NEAR(speeds[size_t(c.steps + 2)], -0.7f, 1e-6);
        // The moves themselves add up to the same climb.
        EXPECT_NEAR(top - start.y, c.rise, 0.01f);
        for (size_t i = 1; i < stepFrames.size(); ++i)
            EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], 2) << "step " << i + 1;
        fruit->removeFromParent();
    }
}

TEST_F(FruitTest, AtMostOneStepPerFrameWhateverTheInterval) {
    struct Case {
        float interval;
        int every;  // frames between steps at 60 frames a second
    };
    const Case cases[] = {{-0.5f, 1},  {0.f, 1},    {0.01f, 1},      {1.f / 60.f, 1},
                          {0.017f, 2}, {0.025f, 2}, {2.f / 60.f, 2}, {0.034f, 3},
                          {0.05f, 3},  {0.06f, 4},  {0.1f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        CFruit* fruit = throwAt({300.f, -100.f}, 2);
        fruit->ControlSch(c.interval);
        std::vector<int> stepFrames;
        for (int f = 1; f <= 24; ++f) {
            const float before = fruit->getSpeedY();
            frame();
            if (fruit->getSpeedY() != before) stepFrames.push_back(f);
        }
        ASSERT_EQ(stepFrames.size(), size_t(24 / c.every));
        EXPECT_EQ(stepFrames.front(), c.every);
        for (size_t i = 1; i < stepFrames.size(); ++i)
            EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], c.every);
        fruit->removeFromParent();
    }
}

// --- Sideways ---

TEST_F(FruitTest, ThrownFromTheLeftHalfOrItsMiddleItGoesRightOtherwiseLeft) {
    const float w = halfWidth() * 2.f;
    struct Case {
        float x;
        int sign;
    };
    for (const Case c : {Case{0.f, 1}, Case{w / 2.f, 1}, Case{w / 2.f + 0.5f, -1}, Case{w, -1}}) {
        std::set<int> speeds;
        for (long seed = 0; seed < 24; ++seed) {
            SCOPED_TRACE(testing::Message() << "x " << c.x << " seed " << seed);
            CFruit* fruit = throwAt({c.x, -100.f}, 3, seed);
            fruit->ControlSch(0.025f);
            frame(20);  // ten steps; the tenth move has just started
            g_nPause = true;
            frame(3);  // it finishes; no new step starts
            g_nPause = false;
            const float dx = at(fruit).x - c.x;
            const int speed = int(std::lround(dx / 10.f));
            EXPECT_FLOAT_EQ(dx, 10.f * float(speed));
            eng::Rand48 mirror;  // the sideways speed is the first draw
            mirror.seed(seed);
            EXPECT_EQ(speed, c.sign * int(mirror.next() % 5 + 1));
            speeds.insert(speed);
            fruit->removeFromParent();
        }
        EXPECT_EQ(speeds.size(), 5u) << "x " << c.x;
    }
}

// --- Pause ---

TEST_F(FruitTest, PausedItFinishesItsStepThenStandsStillAndKeepsSpinning) {
    const eng::Vec2 start{300.f, 100.f};
    CFruit* fruit = throwAt(start, 4);
    fruit->ControlSch(0.1f);  // one step every 6 frames, each move lasting 6 frames
    frame(8);                 // the first step started at frame 6; its move is under way
    const float speedY = fruit->getSpeedY();
    ASSERT_EQ(speedY, 21.5f);
    g_nPause = true;
    const float rotation = fruit->getFruit()->getRotation();
    frame(4);  // the move ends
    const eng::Vec2 stopped = at(fruit);
    frame(30);
    EXPECT_TRUE(game_test::Near(at(fruit), stopped));
    EXPECT_EQ(fruit->getSpeedY(), speedY);
    EXPECT_NEAR(stopped.y, start.y + speedY, 1e-3f);
    // 360 degrees every 2.5 s: 2.4 a frame, paused or not.
    const float turned = std::fmod(fruit->getFruit()->getRotation() - rotation + 720.f, 360.f);
    EXPECT_NEAR(turned, 34 * 2.4f, 0.01f);

    g_nPause = false;
    frame(6);
    EXPECT_EQ(fruit->getSpeedY(), speedY - 0.5f);
}

// --- Knock-away ---

TEST_F(FruitTest, KnockedAwayItFliesStraightAwayFromTheFinger) {
    const eng::Vec2 bomb{480.f, 300.f};
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* finger;
        eng::Vec2 from;
        eng::Vec2 direction;
    };
    const Case cases[] = {
        {"left of it", {bomb.x - 40.f, bomb.y}, {1.f, 0.f}},
        {"right of it", {bomb.x + 1.f, bomb.y}, {-1.f, 0.f}},
        {"below it", {bomb.x, bomb.y - 10.f}, {0.f, 1.f}},
        {"above it", {bomb.x, bomb.y + 10.f}, {0.f, -1.f}},
        {"on it", bomb, {0.f, 1.f}},
        {"lower left", {bomb.x - 5.f, bomb.y - 5.f}, {r, r}},
        {"upper right", {bomb.x + 5.f, bomb.y + 5.f}, {-r, -r}},
        {"upper left", {bomb.x - 3.f, bomb.y + 4.f}, {0.6f, -0.8f}},
        {"lower right", {bomb.x + 30.f, bomb.y - 40.f}, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finger);
        const float angle = CFruitManage::getRotating(c.from, bomb);
        EXPECT_GE(angle, 90.f);
        EXPECT_LE(angle, 450.f);
        EXPECT_TRUE(game_test::Near(CFruit::BounceDirection(angle), c.direction));
    }
    // Every way round: the flight is the line from the finger through the bomb.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        SCOPED_TRACE(degrees);
        const float a = float(degrees) * 3.14159265f / 180.f;
        const eng::Vec2 away{std::cos(a), std::sin(a)};
        const eng::Vec2 d = CFruit::BounceDirection(
            CFruitManage::getRotating({bomb.x - 50.f * away.x, bomb.y - 50.f * away.y}, bomb));
        EXPECT_NEAR(d.x, away.x, 1e-4f);
        EXPECT_NEAR(d.y, away.y, 1e-4f);
    }
    // Without a direction at all it still goes somewhere: straight up.
    for (float angle :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_TRUE(game_test::Near(CFruit::BounceDirection(angle), {0.f, 1.f}));
}

TEST_F(FruitTest, KnockedAwayBombMovesTwentyPointsEveryTwoFramesAndHidesPastTheEdge) {
    const float w = halfWidth() * 2.f;
    const float h = m_director->getVisibleSize().height;
    struct Case {
        const char* finger;
        float angle;
        eng::Vec2 step;
    };
    const eng::Vec2 bomb{480.f, 300.f};
    const Case cases[] = {
        {"left of it", CFruitManage::getRotating({470.f, 300.f}, bomb), {20.f, 0.f}},
        {"on it", CFruitManage::getRotating(bomb, bomb), {0.f, 20.f}},
        {"no direction", std::numeric_limits<float>::quiet_NaN(), {0.f, 20.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finger);
        m_music->FindEffStop(3);
        CFruit* fruit = throwAt(bomb, 9);
        fruit->ControlSch(1e6f);  // no steps of its own: only the knock-away moves it
        ASSERT_EQ(m_music->getSoundingEffects(), std::vector<int>{3});
        fruit->BounceBomb(c.angle);
        ASSERT_TRUE(fruit->getBounch());
        int steps = 0;
        for (int f = 1; f <= 200 && fruit->getFruit()->isVisible(); ++f) {
            frame();
            const eng::Vec2 p = at(fruit);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            if (f % 2 == 1) continue;  // a knock-away step every 0.025 s: every second frame
            ++steps;
            const bool inside = p.x >= 0.f && p.x <= w && p.y >= 0.f && p.y <= h;
            if (fruit->getFruit()->isVisible()) {
                EXPECT_TRUE(inside) << "frame " << f;
                EXPECT_TRUE(game_test::Near(p, bomb + c.step * float(steps - 1))) << "frame " << f;
            }
        }
        EXPECT_FALSE(fruit->getFruit()->isVisible());
        const eng::Vec2 last = at(fruit);
        EXPECT_FALSE(last.x >= 0.f && last.x <= w && last.y >= 0.f && last.y <= h);
        EXPECT_EQ(m_music->getSoundingEffects(), std::vector<int>{}) << "the fuse stops";
        fruit->removeFromParent();
    }
}

}  // namespace
