// The autoplayer on its own: its motion fit against the game's own step physics, the geometry of
// a swipe (cut points, bomb boxes, the reach of the finger), its choice of when to swipe, and the
// `autoplay` command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "automation/autoplay/auto_player.h"
#include "automation/script_runner.h"
#include "play/ObjectKind.h"
#include "tests/support/counting_script_host.h"

namespace {

using namespace pelmora::autoplay;
using eng::Rect;
using eng::Vec2;

const Rect kVisible{0.f, 0.f, 960.f, 640.f};
constexpr float kFrame = 1.f / 60.f;

// A thrown object moving as the game moves it: a step every time 0.02 s have gathered (set back
// to 0, so every second frame), the vertical speed changed first (by 0.2 near the top, else by
// 0.5), then a move of (vx, vy) spread over 0.02 s. Moves run before the steps of a frame.
struct ThrownObject {
    struct Move {
        Vec2 delta;
        float elapsed = 0.f;
    };
    Vec2 pos;
    float vx = 0.f, vy = 22.f;
    float tick = 0.f;
    std::vector<Move> moves;
    static constexpr float kInterval = 0.02f;

    void frame() {
        for (Move& m : moves) {
            const float before = std::min(m.elapsed / kInterval, 1.f);
            m.elapsed += kFrame;
            const float after = std::min(m.elapsed / kInterval, 1.f);
            pos += m.delta * (after - before);
        }
        std::erase_if(moves, [](const Move& m) { return m.elapsed >= kInterval; });
        tick += kFrame;
        if (tick >= kInterval) {
            vy = vy > 0.f && vy <= 1.f ? float(double(vy) - 0.2) : vy - 0.5f;
            moves.push_back({{vx, vy}, 0.f});
            tick = 0.f;
        }
    }
};

// A game of thrown objects as the player sees it, and the finger as the game feels it: a point
// cuts what its frame's box holds once the finger has moved after going down.
struct Field {
    struct Entry {
        ThrownObject object;
        int kind = 1;
        int throwFrame = 0;
        int cutFrame = -1;
    };
    std::vector<Entry> entries;  // reserved: an entry's address is its picture's identity
    long long frame = 0;
    bool moving = false;
    bool touchedBomb = false;
    int downs = 0, ups = 0;
    std::vector<Vec2> points;  // every finger point, in order
    static constexpr Vec2 kFruitSize{135.f, 120.f};
    static constexpr Vec2 kBombSize{156.f, 168.f};

    Field() { entries.reserve(32); }

    void add(int kind, Vec2 from, float vx, float vy, int atFrame) {
        Entry e;
        e.kind = kind;
        e.object.pos = from;
        e.object.vx = vx;
        e.object.vy = vy;
        e.throwFrame = atFrame;
        entries.push_back(e);
    }
    static Vec2 size(const Entry& e) { return isBomb(e.kind) ? kBombSize : kFruitSize; }
    Rect box(const Entry& e) const {
        const Vec2 s = size(e);
        return {e.object.pos.x - s.x / 2, e.object.pos.y - s.y / 2, s.x, s.y};
    }
    bool flying(const Entry& e) const { return frame >= e.throwFrame && e.cutFrame < 0; }

    Sight sight() const {
        Sight s;
        s.frame = frame;
        s.playing = true;
        s.visible = kVisible;
        for (const Entry& e : entries) {
            if (!flying(e) || !box(e).intersectsRect(kVisible)) continue;
            const Vec2 sz = size(e);
            s.objects.push_back({&e, e.kind, e.object.pos, {sz.x, sz.y}});
        }
        return s;
    }

    // One frame: the finger's events first, then the objects move, then the finger's point cuts.
    void run(const std::vector<FingerAction>& actions) {
        ++frame;
        std::optional<Vec2> point;
        for (const FingerAction& a : actions) {
            points.push_back(a.at);
            if (a.type == FingerAction::Type::Down) {
                ++downs;
                moving = false;
            } else if (a.type == FingerAction::Type::Move) {
                moving = true;
                point = a.at;
            } else {
                ++ups;
                moving = false;
            }
        }
        for (Entry& e : entries)
            if (flying(e)) e.object.frame();
        if (!moving || !point) return;
        for (Entry& e : entries) {
            if (!flying(e) || !box(e).containsPoint(*point)) continue;
            if (isBomb(e.kind))
                touchedBomb = true;
            else
                e.cutFrame = int(frame);
        }
    }

    void play(AutoPlayer& player, int frames) {
        for (int i = 0; i < frames; ++i) run(player.step(sight()));
    }
};

Thing still(Vec2 at, bool bomb = false) {
    Thing t;
    t.motion.p = at;
    t.motion.a = {0.f, -0.125f};
    t.size = bomb ? eng::Size{156.f, 168.f} : eng::Size{135.f, 120.f};
    t.bomb = bomb;
    t.known = true;
    return t;
}

// --- Motion ---

TEST(AutoplayMotion, AParabolaIsRecoveredFromItsSightings) {
    std::vector<Sample> samples;
    for (int f = 0; f < 16; ++f) {
        const float t = float(f - 15);
        samples.push_back({f, {100.f + 2.f * t, 300.f + 5.f * t - 0.1f * t * t}});
    }
    for (size_t n : {size_t(2), size_t(6), size_t(16)}) {
        const std::span<const Sample> last(samples.end() - std::ptrdiff_t(n), samples.end());
        const Motion m = fitMotion(last, 15, -0.2f);
        EXPECT_NEAR(m.p.x, 100.f, 1e-3f) << n;
        EXPECT_NEAR(m.v.x, 2.f, 1e-3f) << n;
        EXPECT_NEAR(m.p.y, 300.f, 1e-2f) << n;
        EXPECT_NEAR(m.v.y, 5.f, 1e-2f) << n;
        EXPECT_NEAR(m.a.y, -0.2f, 1e-3f) << n << ": the game's fall, given or seen";
    }
    const Sample one{7, {5.f, 6.f}};
    const Motion m = fitMotion(std::span<const Sample>(&one, 1), 7, -0.2f);
    EXPECT_EQ(m.at(10.f), (Vec2{5.f, 6.f})) << "one sighting tells no speed";
}

// The steps fall unevenly on frames, so no fit is exact: the error must stay inside what the cut
// box allows for (4 points and a quarter point a frame ahead).
TEST(AutoplayMotion, PredictsTheGamesStepsWithinTheCutBoxsAllowance) {
    // Every stage of a throw: rising fast, near the top, falling.
    for (int seen : {20, 60, 90, 110, 140}) {
        ThrownObject object;
        object.pos = {300.f, -80.f};
        object.vx = 3.f;
        std::vector<Sample> samples;
        for (int f = 1; f <= seen; ++f) {
            object.frame();
            samples.push_back({f, object.pos});
        }
        std::vector<Sample> recent(samples.end() - 16, samples.end());
        const Motion m = fitMotion(recent, seen, -0.125f);
        ThrownObject future = object;
        for (int ahead = 1; ahead <= 20; ++ahead) {
            future.frame();
            EXPECT_LT((m.at(float(ahead)) - future.pos).length(), 4.f + 0.25f * float(ahead))
                << "seen for " << seen << " frames, " << ahead << " ahead";
        }
    }
}

// --- Swipe geometry ---

TEST(AutoplayGeometry, SegmentsAgainstABox) {
    const Rect box{100.f, 100.f, 50.f, 50.f};
    struct Case {
        Vec2 a, b;
        bool touches;
    } cases[] = {
        {{0, 125}, {300, 125}, true},    // straight through
        {{0, 0}, {300, 300}, true},      // through the corners' diagonal
        {{0, 160}, {300, 160}, false},   // above it
        {{125, 125}, {125, 125}, true},  // a point inside
        {{90, 90}, {90, 90}, false},     // a point outside
        {{125, 125}, {400, 400}, true},  // starting inside
        {{0, 150}, {300, 150}, true},    // along the top edge
        {{160, 0}, {300, 140}, false},   // past the corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentTouchesBox(c.a, c.b, box), c.touches)
            << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
}

TEST(AutoplayGeometry, BoxesAreSafeForEveryRotationAndGrowWithTheHorizon) {
    const Thing fruit = still({500.f, 300.f});
    const Rect cut = cutBox(fruit, 1.f);
    // Inside the unrotated picture's inner square, which every rotation's box holds.
    EXPECT_LE(cut.size.width, 120.f);
    EXPECT_LT(cutBox(fruit, 30.f).size.width, cut.size.width) << "less sure further ahead";
    const Thing bomb = still({500.f, 300.f}, true);
    const float diagonal = std::hypot(156.f, 168.f);
    EXPECT_GT(bombBox(bomb, 1.f).size.width, diagonal) << "the box of any rotation, and more";
    EXPECT_GT(bombBox(bomb, 30.f).size.width, bombBox(bomb, 1.f).size.width);
    Thing glimpsed = bomb;
    glimpsed.known = false;
    EXPECT_GT(bombBox(glimpsed, 1.f).size.width, bombBox(bomb, 1.f).size.width);
}

// Every finger point of a plan in reach, every move after the first long enough to cut, the
// cuts spaced for the game's one removal a frame.
void expectWellFormed(const Plan& plan, std::span<const Thing> things) {
    ASSERT_FALSE(plan.empty());
    const Rect reach = reachArea(kVisible);
    for (const Vec2& p : plan.points) EXPECT_TRUE(reach.containsPoint(p)) << p.x << "," << p.y;
    ASSERT_GE(plan.points.size(), 2u);
    EXPECT_GT((plan.points[1] - plan.points[0]).lengthSquared(), 24.f) << "the first move cuts";
    std::vector<int> frames;
    for (size_t i = 0; i < things.size(); ++i)
        if (plan.cutFrame[i] >= 0) frames.push_back(plan.cutFrame[i]);
    std::sort(frames.begin(), frames.end());
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 2);
    EXPECT_TRUE(pathIsSafe(plan, things, kVisible));
}

TEST(AutoplayGeometry, ThreeFruitSideBySideAreOneStrokeAndACombo) {
    const std::vector<Thing> things = {still({300.f, 420.f}), still({640.f, 400.f}),
                                       still({470.f, 430.f})};
    const Plan plan = planSwipe(things, kVisible, 1);
    expectWellFormed(plan, things);
    EXPECT_EQ(plan.cuts, 3);
    EXPECT_EQ(plan.bonus, 5);
    const auto [first, last] = std::minmax_element(plan.cutFrame.begin(), plan.cutFrame.end());
    EXPECT_LT(*last - *first, kComboFrames);
    EXPECT_EQ(*first, 2) << "down, then the first move cuts";
}

// The game counts its combo window in seconds: at a lower frame rate it holds fewer frames, and
// a stroke that is one combo at 60 frames a second is none at 30, where the window closes before
// the third fruit can be reached.
TEST(AutoplayGeometry, TheComboWindowHoldsTheFramesTheFrameRateGivesIt) {
    const std::vector<Thing> things = {still({300.f, 420.f}), still({640.f, 400.f}),
                                       still({470.f, 430.f})};
    struct Case {
        float frameTime;
        int comboFrames;
        bool oneCombo;
    };
    const Case cases[] = {
        {kFrame, kComboFrames, true}, {1.f / 144.f, 28, true}, {1.f / 30.f, 5, false},
        {1.f / 20.f, 3, false},       {0.25f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(1.f / c.frameTime);
        SwipePlanner planner;
        planner.setFrameTime(c.frameTime);
        EXPECT_EQ(planner.comboFrames(), c.comboFrames);
        planner.look(things, kVisible);
        const Plan& plan = planner.plan(1);
        expectWellFormed(plan, things);
        EXPECT_EQ(plan.cuts, 3);
        const auto [first, last] = std::minmax_element(plan.cutFrame.begin(), plan.cutFrame.end());
        EXPECT_EQ(*last - *first < c.comboFrames, c.oneCombo);
        EXPECT_EQ(plan.bonus == 5, c.oneCombo) << "the bonus counted as the game will pay it";
    }
}

TEST(AutoplayGeometry, TheStrokeKeepsClearOfABombBetweenTheFruit) {
    const Thing bomb = still({470.f, 410.f}, true);
    const std::vector<Thing> things = {still({200.f, 420.f}), bomb, still({740.f, 400.f})};
    const Plan plan = planSwipe(things, kVisible, 1);
    expectWellFormed(plan, things);
    EXPECT_EQ(plan.cuts, 2) << "around the bomb";
    // Checked here against the bomb itself, at every rotation: its half diagonal.
    const float half = 0.5f * std::hypot(156.f, 168.f);
    for (size_t k = 1; k < plan.points.size(); ++k) {
        const float t = float(plan.start + int(k));
        const Vec2 c = bomb.motion.at(t);
        const Rect box{c.x - half, c.y - half, 2 * half, 2 * half};
        EXPECT_FALSE(segmentTouchesBox(plan.points[k - 1], plan.points[k], box)) << k;
    }
}

TEST(AutoplayGeometry, AFruitOnTopOfABombIsLeftAlone) {
    const std::vector<Thing> things = {still({480.f, 400.f}, true), still({490.f, 410.f})};
    EXPECT_TRUE(planSwipe(things, kVisible, 1).empty());
}

TEST(AutoplayGeometry, AFruitBesideABombIsCutOnItsFarSide) {
    // The bomb's box reaches over the fruit's middle, not over its far half.
    const std::vector<Thing> things = {still({480.f, 400.f}, true), still({660.f, 400.f})};
    const Plan plan = planSwipe(things, kVisible, 1);
    expectWellFormed(plan, things);
    EXPECT_EQ(plan.cuts, 1);
}

TEST(AutoplayGeometry, FruitAtTheEdgeIsCutFromInsideTheScreen) {
    const std::vector<Thing> things = {still({30.f, 300.f}), still({940.f, 600.f})};
    const Plan plan = planSwipe(things, kVisible, 1);
    expectWellFormed(plan, things);
    EXPECT_GE(plan.cuts, 1);
}

TEST(AutoplayGeometry, NoCutCountsWhileCutObjectsAreStillLeaving) {
    const std::vector<Thing> things = {still({300.f, 420.f})};
    EXPECT_TRUE(planSwipe(things, kVisible, 1, 5).empty());
    EXPECT_FALSE(planSwipe(things, kVisible, 4, 5).empty());
}

TEST(AutoplayGeometry, TheFingerNeverGoesDownOnAButton) {
    const std::vector<Thing> things = {still({200.f, 160.f})};
    const Plan free = planSwipe(things, kVisible, 1);
    ASSERT_FALSE(free.empty());
    // A button right where the finger would go down, as the pause button sits in the game.
    const Vec2 down = free.points[0];
    const std::vector<Rect> buttons = {{down.x - 32.f, down.y - 32.f, 64.f, 64.f}};
    const Plan plan = planSwipe(things, kVisible, 1, 0, buttons);
    expectWellFormed(plan, things);
    EXPECT_EQ(plan.cuts, 1);
    EXPECT_FALSE(buttons[0].containsPoint(plan.points[0]))
        << plan.points[0].x << "," << plan.points[0].y;
}

// The planner keeps what it works out for one sighting: a plan from a planner that has weighed
// other starts, or other things before, must be the plan a fresh one makes.
TEST(AutoplayGeometry, APlannerReusedAcrossStartsAndSightingsPlansAsAFreshOne) {
    auto moving = [](Vec2 at, Vec2 v, bool bomb = false) {
        Thing t = still(at, bomb);
        t.motion.v = v;
        return t;
    };
    const std::vector<Thing> sightings[] = {
        {moving({200.f, 300.f}, {1.f, 6.f}), moving({470.f, 320.f}, {0.f, 5.f}, true),
         moving({700.f, 280.f}, {-1.f, 6.5f})},
        {moving({300.f, 350.f}, {2.f, 3.f}), moving({520.f, 380.f}, {-2.f, 2.f}),
         moving({420.f, 200.f}, {0.f, 7.f}, true), moving({650.f, 400.f}, {0.f, 1.f}, true)},
        {still({480.f, 420.f})},
    };
    // Up to a start whose frames run past those the planner keeps.
    const int starts[] = {1, 3, 5, 10, 31, 91, 120, 2};
    SwipePlanner planner;
    for (const std::vector<Thing>& things : sightings) {
        planner.look(things, kVisible, 2);
        for (int start : starts) {
            const Plan& kept = planner.plan(start);
            const Plan fresh = planSwipe(things, kVisible, start, 2);
            ASSERT_EQ(kept.empty(), fresh.empty()) << start;
            if (fresh.empty()) continue;
            EXPECT_EQ(kept.points, fresh.points) << start;
            EXPECT_EQ(kept.cutFrame, fresh.cutFrame) << start;
            EXPECT_EQ(kept.value, fresh.value) << start;
        }
    }
}

// lastInReach passes over frames it knows to be out of reach: it must still find the frame a
// plain look at every frame finds.
TEST(AutoplayGeometry, LastInReachIsTheLastFrameAFrameByFrameLookFinds) {
    auto plainLook = [](const Thing& thing) {
        const Rect reach = reachArea(kVisible);
        for (int t = kLookAhead; t >= 1; --t)
            if (reach.containsPoint(thing.motion.at(float(t)))) return t;
        return 0;
    };
    struct Case {
        Vec2 p, v;
        float gravity;
    } cases[] = {
        {{400.f, -80.f}, {2.f, 9.f}, -0.125f},   // thrown up from below
        {{400.f, 500.f}, {0.f, 0.f}, -0.125f},   // at its top
        {{400.f, 300.f}, {0.f, -6.f}, -0.125f},  // falling
        {{400.f, 31.f}, {0.f, -0.2f}, -0.125f},  // on the reach's floor, just leaving it
        {{400.f, 40.f}, {0.f, -1.f}, -0.6f},     // falling fast
        {{400.f, -200.f}, {0.f, 2.f}, -0.125f},  // never up to the floor
        {{400.f, 300.f}, {0.f, 0.f}, -1e-5f},    // hardly falling at all
        {{400.f, 300.f}, {0.f, 1.f}, 0.f},       // not falling
        {{2000.f, 300.f}, {-9.f, 3.f}, -0.2f},   // coming in from the side
        {{400.f, 9e6f}, {0.f, 0.f}, -0.125f},    // figures out of all proportion
    };
    for (const Case& c : cases) {
        Thing thing = still(c.p);
        thing.motion.v = c.v;
        thing.motion.a = {0.f, c.gravity};
        EXPECT_EQ(lastInReach(thing, kVisible), plainLook(thing))
            << c.p.x << "," << c.p.y << " v " << c.v.x << "," << c.v.y << " g " << c.gravity;
    }
    // Every height and speed on a fine grid, at the game's fall.
    for (float y = -300.f; y <= 700.f; y += 7.3f)
        for (float vy = -12.f; vy <= 12.f; vy += 0.37f) {
            Thing thing = still({480.f, y});
            thing.motion.v = {0.f, vy};
            ASSERT_EQ(lastInReach(thing, kVisible), plainLook(thing)) << y << " " << vy;
        }
}

// --- The player ---

TEST(AutoplayPlayer, WaitsForTheTopOfTheArcAndCutsThere) {
    Field field;
    field.add(3, {400.f, -80.f}, 2.f, 22.f, 0);
    AutoPlayer player;
    float downHeight = 0.f;
    for (int i = 0; i < 300 && field.entries[0].cutFrame < 0; ++i) {
        const std::vector<FingerAction> actions = player.step(field.sight());
        if (!actions.empty() && actions[0].type == FingerAction::Type::Down)
            downHeight = field.entries[0].object.pos.y;
        field.run(actions);
    }
    ASSERT_GE(field.entries[0].cutFrame, 0) << "never cut";
    EXPECT_GT(downHeight, -80.f + 474.5f - 60.f) << "near the top of its arc";
    EXPECT_EQ(field.downs, 1);
    field.play(player, 10);
    EXPECT_EQ(field.ups, 1) << "and lifts after";
}

TEST(AutoplayPlayer, AWaveOfThreeGoesInOneStrokeInsideTheComboWindow) {
    Field field;
    field.add(1, {250.f, -60.f}, 3.f, 22.f, 0);
    field.add(5, {480.f, -100.f}, 1.f, 23.f, 6);
    field.add(7, {700.f, -70.f}, -3.f, 22.f, 12);
    AutoPlayer player;
    field.play(player, 300);
    std::vector<int> cuts;
    for (const auto& e : field.entries) cuts.push_back(e.cutFrame);
    ASSERT_TRUE(std::all_of(cuts.begin(), cuts.end(), [](int f) { return f >= 0; }))
        << ::testing::PrintToString(cuts);
    const auto [first, last] = std::minmax_element(cuts.begin(), cuts.end());
    EXPECT_LT(*last - *first, 12) << ::testing::PrintToString(cuts);
    EXPECT_EQ(field.downs, 1);
    for (const Vec2& p : field.points) EXPECT_TRUE(kVisible.containsPoint(p));
}

TEST(AutoplayPlayer, CutsTheFruitOfAWaveAndNeverTouchesItsBomb) {
    Field field;
    field.add(2, {200.f, -60.f}, 2.f, 22.f, 0);
    field.add(9, {470.f, -90.f}, 0.f, 23.f, 6);
    field.add(6, {760.f, -70.f}, -2.f, 22.f, 12);
    field.add(9, {560.f, -110.f}, -1.f, 22.f, 18);
    AutoPlayer player;
    field.play(player, 400);
    EXPECT_FALSE(field.touchedBomb);
    EXPECT_GE(field.entries[0].cutFrame, 0);
    EXPECT_GE(field.entries[2].cutFrame, 0);
}

TEST(AutoplayPlayer, LiftsAtOnceWhenABombAppearsInTheWay) {
    Field field;
    field.add(1, {200.f, 420.f}, 0.f, 0.f, 0);
    field.add(1, {760.f, 420.f}, 0.f, 0.f, 0);
    AutoPlayer player;
    // Hanging in the air (no steps): watch them until the finger goes down.
    int down = -1;
    for (int i = 0; i < 200 && down < 0; ++i) {
        Sight s = field.sight();
        for (auto& e : field.entries) e.object.tick = -1e9f;  // they never step
        const std::vector<FingerAction> actions = player.step(s);
        if (!actions.empty() && actions[0].type == FingerAction::Type::Down) down = i;
        field.run(actions);
    }
    ASSERT_GE(down, 0);
    // A bomb shows up between them.
    field.add(9, {480.f, 420.f}, 0.f, 0.f, int(field.frame));
    field.entries.back().object.tick = -1e9f;
    const std::vector<FingerAction> next = player.step(field.sight());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].type, FingerAction::Type::Up);
    EXPECT_EQ(player.abandoned(), 1);
}

TEST(AutoplayPlayer, DoesNothingWhileTheGameIsNotOnAndLiftsWhenItStops) {
    Field field;
    field.add(1, {480.f, 420.f}, 0.f, 0.f, 0);
    field.entries[0].object.tick = -1e9f;
    AutoPlayer player;
    Sight paused = field.sight();
    paused.playing = false;
    EXPECT_TRUE(player.step(paused).empty());
    std::vector<FingerAction> actions;
    for (int i = 0; i < 100 && !player.fingerDown(); ++i) {
        Sight s = field.sight();
        s.frame = i;
        actions = player.step(s);
    }
    ASSERT_TRUE(player.fingerDown());
    paused.frame = 101;
    actions = player.step(paused);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].type, FingerAction::Type::Up);
    EXPECT_FALSE(player.fingerDown());
}

// The buttons are found only for the sightings a swipe may be planned on: a fault here either
// walks the scene for nothing or, worse, plans a swipe blind to the buttons.
TEST(AutoplayPlayer, AsksForTheButtonsOnlyWhenASwipeMayBePlanned) {
    Field bombOnly;
    bombOnly.add(kClassicBomb, {300.f, 420.f}, 0.f, 0.f, 0);
    Field fruitAndBomb = bombOnly;
    fruitAndBomb.add(1, {700.f, 420.f}, 0.f, 0.f, 0);
    Sight paused = fruitAndBomb.sight();
    paused.playing = false;
    const struct {
        const char* what;
        Sight sight;
        bool mayPlan;
    } cases[] = {
        {"nothing on screen", Field().sight(), false},
        {"only a bomb", bombOnly.sight(), false},
        {"a fruit beside the bomb", fruitAndBomb.sight(), true},
        {"the game is paused", paused, false},
    };
    AutoPlayer idle;
    for (const auto& c : cases) EXPECT_EQ(idle.mayPlan(c.sight), c.mayPlan) << c.what;

    // Once a swipe runs, the finger follows its plan: no buttons needed.
    Field field;
    field.add(1, {480.f, 420.f}, 0.f, 0.f, 0);
    field.entries[0].object.tick = -1e9f;
    AutoPlayer player;
    for (int i = 0; i < 100 && !player.fingerDown(); ++i) {
        Sight s = field.sight();
        s.frame = i;
        player.step(s);
    }
    ASSERT_TRUE(player.fingerDown());
    EXPECT_FALSE(player.mayPlan(field.sight()));
}

// --- The command ---

TEST(AutoplayCommand, TakesOnOrOffAndIsCheckedWithTheScript) {
    test_support::CountingScriptHost host;
    std::ostringstream out;
    pelmora::ScriptRunner runner(host, out);
    pelmora::registerAutoplayCommand(runner);
    EXPECT_FALSE(runner.parse("autoplay on\nautoplay maybe\nautoplay\n", "s.txt"));
    ASSERT_EQ(runner.errors().size(), 2u);
    EXPECT_NE(runner.errors()[0].find("s.txt:2:"), std::string::npos) << runner.errors()[0];
    EXPECT_NE(runner.errors()[0].find("autoplay on|off"), std::string::npos);
    EXPECT_NE(runner.errors()[1].find("s.txt:3:"), std::string::npos);

    // With no game on screen it looks and does nothing.
    ASSERT_TRUE(runner.parse("autoplay on\nframes 3\nautoplay off\nframes 1\n", "s.txt"));
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(host.frames, 4);
    EXPECT_EQ(host.events, 0);
}

}  // namespace
