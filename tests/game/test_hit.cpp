// Hit resolution: the scan (one hidden object leaves per frame), the touch test against the
// rotated and scaled box, cutting, the combo window and its reward, bombs in each mode and under
// immunity, and what falls below the bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play/ComboReward.h"
#include "play/ObjectKind.h"
#include "test_fruit_fixture.h"

namespace {

using fruit_test::FieldTest;

class HitTest : public FieldTest {
protected:
    bool sounding(int id) const {
        const std::vector<int> ids = m_music->getSoundingEffects();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    int effects(int kind) const {
        const std::vector<int> kinds = effectKinds();
        return int(std::count(kinds.begin(), kinds.end(), kind));
    }
    bool visible(const CFruit* fruit) const { return fruit->getFruit()->isVisible(); }
};

// --- The scan ---

TEST_F(HitTest, OneHiddenObjectLeavesPerFrameAndTheRestWaitsForTheNextFrame) {
    startField(-1);
    const eng::RefPtr<CFruit> first = still(1, {200.f, 300.f});
    const eng::RefPtr<CFruit> second = still(2, {300.f, 300.f});
    CFruit* third = still(3, {400.f, 300.f});
    first->getFruit()->setVisible(false);
    second->getFruit()->setVisible(false);

    // The finger is on the third all along, but the scan ends at each hidden object.
    slice({400.f, 300.f});
    frame();
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(listed(), 2u);
    EXPECT_TRUE(visible(third));
    slice({400.f, 300.f});
    frame();
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(listed(), 1u);
    EXPECT_TRUE(visible(third));

    slice({400.f, 300.f});
    frame();
    EXPECT_FALSE(visible(third)) << "cut at once";
    EXPECT_EQ(score(), 1);
    EXPECT_EQ(effectKinds(), (std::vector<int>{1, 5, 3})) << "halves, stain, spray";
    EXPECT_EQ(listed(), 1u) << "and removed by a later scan";
    frame();
    EXPECT_EQ(listed(), 0u);
    EXPECT_EQ(fruitChildren(), 0u);
}

TEST_F(HitTest, OnlyTheFingersPointInsideTheRotatedScaledBoxCuts) {
    // A 40 x 40 picture shown at 1.5: a 60 x 60 box, 84.9 wide when turned by 45 degrees.
    struct Case {
        const char* name;
        float rotation;
        eng::Vec2 offset;
        bool cut;
    };
    const Case cases[] = {
        {"centre", 0.f, {0.f, 0.f}, true},
        {"inside the scaled box only", 0.f, {25.f, 0.f}, true},
        {"on its edge", 0.f, {30.f, 0.f}, true},
        {"just outside", 0.f, {30.5f, -10.f}, false},
        {"above", 0.f, {0.f, 31.f}, false},
        {"in the turned box's corner", 45.f, {0.f, -42.f}, true},
        {"past the turned box", 45.f, {43.f, 0.f}, false},
        {"turned by 90: same box", 90.f, {-29.f, 29.f}, true},
    };
    startField(-1);
    const eng::Vec2 at{480.f, 320.f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFruit* fruit = still(4, at, c.rotation);
        slice(at + c.offset);
        frame();
        EXPECT_EQ(!visible(fruit), c.cut);
        fruit->getFruit()->setVisible(false);
        lift();
        frame();
        ASSERT_EQ(listed(), 0u);
    }
}

TEST_F(HitTest, ARestingFingerCutsNothingUntilItHasMovedMoreThanTheThreshold) {
    startField(-1);
    CFruit* fruit = still(5, {480.f, 320.f});
    rest({480.f, 320.f});
    frame(3);
    EXPECT_TRUE(visible(fruit));
    move(483.f, 320.f);  // 3 points: a wiggle
    frame();
    EXPECT_TRUE(visible(fruit));
    move(486.f, 320.f);  // 6 points from where it came down: a swipe
    frame();
    EXPECT_FALSE(visible(fruit));
}

// --- Combos ---

TEST_F(HitTest, ComboWindowOfTwoTenthsPaysByTheNumberOfFruitCut) {
    struct Case {
        int cut;
        int bonus;
        int sound;  // 0: none
    };
    const Case cases[] = {{1, 0, 0},  {2, 0, 0},  {3, 5, 5},  {4, 5, 5},
                          {5, 10, 6}, {6, 10, 6}, {7, 20, 7}, {8, 20, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        startField(-1);
        std::vector<eng::Vec2> points;
        for (int i = 0; i < c.cut; ++i) {
            points.push_back({100.f + 90.f * float(i), 400.f});
            still(1 + i % 8, points.back());
        }
        // One cut a frame, all inside the window, which opens with the first. Newest first: a
        // cut fruit ahead in the list would end the next frame's scan as it leaves.
        for (auto p = points.rbegin(); p != points.rend(); ++p) {
            slice(*p);
            frame();
        }
        EXPECT_EQ(score(), c.cut);
        EXPECT_TRUE(m_field->getComboOpen());
        EXPECT_EQ(m_field->getHitCount(), c.cut);
        // The window's 0.2 s count from the frame after the first cut: open through the 11th
        // frame after it, closed and paid in the 12th.
        frame(12 - c.cut);
        EXPECT_TRUE(m_field->getComboOpen());
        EXPECT_EQ(score(), c.cut);
        frame();
        EXPECT_FALSE(m_field->getComboOpen());
        EXPECT_EQ(m_field->getHitCount(), 1);
        EXPECT_EQ(score(), c.cut + c.bonus);
        EXPECT_EQ(effects(2), c.bonus > 0 ? 1 : 0) << "the banner";
        for (int id : {5, 6, 7}) EXPECT_EQ(sounding(id), id == c.sound) << "sound " << id;
        frame(30);
        EXPECT_EQ(score(), c.cut + c.bonus) << "paid once";
    }
}

TEST(ComboRewardTable, PaysByTheNumberOfFruitCut) {
    struct Row {
        int tier, bonus, sound;
    };
    const Row expected[] = {{0, 0, 0},
                            {0, 0, 0},
                            {0, 0, 0},
                            {1, 5, kSoundComboGreat},
                            {1, 5, kSoundComboGreat},
                            {2, 10, kSoundComboPerfect},
                            {2, 10, kSoundComboPerfect},
                            {3, 20, kSoundComboUnbelievable},
                            {3, 20, kSoundComboUnbelievable},
                            {3, 20, kSoundComboUnbelievable}};
    for (int hits = 0; hits < 10; ++hits) {
        const ComboReward r = comboReward(hits);
        const Row& e = expected[hits];
        EXPECT_EQ(r.tier, e.tier) << hits;
        EXPECT_EQ(r.bonus, e.bonus) << hits;
        EXPECT_EQ(r.sound, e.sound) << hits;
    }
}

TEST_F(HitTest, LiftedFingerClosesTheWindowAtOnceAndTheNextCutOpensANewOne) {
    startField(-1);
    std::vector<CFruit*> fruit;
    for (int i = 0; i < 5; ++i) fruit.push_back(still(6, {100.f + 100.f * float(i), 400.f}));
    for (int i = 3; i >= 0; --i) {  // newest first, one cut a frame
        slice(fruit[size_t(i)]->getFruit()->getPosition());
        frame();
    }
    ASSERT_EQ(m_field->getHitCount(), 4);
    frame(6);  // 0.1 s after the fourth cut
    lift();
    EXPECT_FALSE(m_field->getComboOpen());
    EXPECT_EQ(score(), 4 + 5);
    EXPECT_EQ(effects(2), 1);

    // A new window, opened before the first one's 0.2 s are up, runs its own full 0.2 s: the
    // first one's close was called off.
    slice(fruit[4]->getFruit()->getPosition());
    frame();
    EXPECT_TRUE(m_field->getComboOpen());
    EXPECT_EQ(m_field->getHitCount(), 1);
    frame(11);
    EXPECT_TRUE(m_field->getComboOpen());
    frame();
    EXPECT_FALSE(m_field->getComboOpen());
    EXPECT_EQ(score(), 10) << "one fruit: no reward";
    EXPECT_EQ(effects(2), 1);
    lift();
    frame(20);
    EXPECT_EQ(score(), 10) << "a lift with no window open pays nothing";
}

// --- Bombs ---

TEST_F(HitTest, LevelBombTakesTenPointsNeverBelowZeroAndPlayGoesOn) {
    struct Case {
        int before;
        int after;
    };
    for (const Case c : {Case{4, 0}, Case{10, 0}, Case{25, 15}}) {
        SCOPED_TRACE(c.before);
        startField(2);
        CPlayerScore::getInstance()->increaseScore(c.before);
        still(1, {200.f, 300.f});
        const eng::RefPtr<CFruit> bomb = still(10, {480.f, 300.f});
        still(2, {700.f, 300.f});
        slice({480.f, 300.f});
        frame();
        EXPECT_EQ(score(), c.after);
        EXPECT_TRUE(m_field->getShake());
        EXPECT_FALSE(bomb->getFruit()->isVisible());
        EXPECT_EQ(listed(), 0u) << "everything in the air vanishes";
        EXPECT_EQ(fruitChildren(), 0u) << "and leaves the layer at once";
        EXPECT_EQ(effectKinds(), std::vector<int>{4});
        EXPECT_FALSE(m_field->getStopThrow());
        lift();
        frame(60);
        EXPECT_GT(listed(), 0u) << "the waves go on";
    }
}

TEST_F(HitTest, ClassicBombClearsTheFieldAndStopsTheThrowing) {
    startField(-1);
    still(1, {200.f, 300.f});
    still(9, {480.f, 300.f});
    slice({480.f, 300.f});
    frame();
    EXPECT_TRUE(m_field->getShake());
    EXPECT_TRUE(m_field->getStopThrow());
    EXPECT_EQ(listed(), 0u);
    EXPECT_EQ(fruitChildren(), 0u);
    EXPECT_EQ(effectKinds(), std::vector<int>{4});
    EXPECT_EQ(score(), 0);
    lift();
    frame(240);
    EXPECT_EQ(listed(), 0u) << "nothing more is thrown";
}

TEST_F(HitTest, UnderImmunityABombIsKnockedAwayOnceAndGoesOffWhenImmunityEnds) {
    startField(-1);
    m_field->BounceBomb(true);
    const eng::Vec2 start{480.f, 300.f};
    CFruit* bomb = still(9, start);
    slice(start - eng::Vec2{20.f, 0.f});  // the finger left of the bomb's centre
    frame();
    EXPECT_TRUE(bomb->getBounch());
    EXPECT_TRUE(visible(bomb));
    EXPECT_FALSE(m_field->getShake());
    frame(8);
    const eng::Vec2 knocked = bomb->getFruit()->getPosition();
    EXPECT_GT(knocked.x, start.x + 20.f) << "flying right, away from the finger";
    EXPECT_FLOAT_EQ(knocked.y, start.y);

    slice(knocked + eng::Vec2{0.f, -20.f});  // touched again, from below: nothing new
    frame(5);
    EXPECT_FLOAT_EQ(bomb->getFruit()->getPositionY(), start.y) << "still on its first line";
    EXPECT_FALSE(m_field->getShake());
    EXPECT_EQ(listed(), 1u);

    m_field->BounceBomb(false);
    slice(bomb->getFruit()->getPosition());
    frame();
    EXPECT_TRUE(m_field->getShake());
    EXPECT_TRUE(m_field->getStopThrow());
    EXPECT_EQ(listed(), 0u);
}

// --- Below the bottom edge ---

TEST_F(HitTest, OnlyAFallingObjectBelowTheEdgeIsDroppedAndOnlyAClassicFruitIsAMiss) {
    struct Case {
        const char* name;
        int level;
        int kind;
        int misses;
    };
    const Case cases[] = {
        {"classic fruit", -1, 1, 1},
        {"classic bomb", -1, 9, 0},
        {"level fruit", 2, 1, 0},
        {"level bomb", 2, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startField(c.level);
        CFruit* rising = m_field->PutFruit({480.f, -100.f}, c.kind);
        frame(3);
        EXPECT_TRUE(visible(rising)) << "below the edge on its way up";
        EXPECT_LT(rising->getFruit()->getPositionY(), 0.f);

        CFruit* falling = m_field->PutFruit({600.f, 300.f}, c.kind);
        falling->ControlSch(-1.f);  // a step every frame
        while (falling->getSpeedY() >= 0.f) frame();
        falling->getFruit()->setPositionY(-1.f);
        if (isBomb(c.kind)) {
            EXPECT_TRUE(sounding(3));
        }
        frame();
        EXPECT_FALSE(visible(falling));
        EXPECT_EQ(CPlayerLife::getInstance()->getCurHp(), c.misses);
        if (isBomb(c.kind)) {
            EXPECT_FALSE(sounding(3)) << "the fuse stops";
        }
    }
}

TEST_F(HitTest, AComboStillOpenWhenItsGameIsReplacedPaysTheNextGameNothing) {
    startField(-1);
    std::vector<CFruit*> fruit;
    for (int i = 0; i < 3; ++i) fruit.push_back(still(6, {150.f + 200.f * float(i), 400.f}));
    for (int i = 2; i >= 0; --i) {
        slice(fruit[size_t(i)]->getFruit()->getPosition());
        frame();
    }
    ASSERT_EQ(m_field->getHitCount(), 3);
    ASSERT_TRUE(m_field->getComboOpen());

    newGame();  // the old layers stay in the scene, as a fading play scene keeps them
    CPlayerScore* next = CPlayerScore::getInstance();
    frame(20);  // the old window closes
    EXPECT_FALSE(m_field->getComboOpen());
    EXPECT_EQ(next->getCurScore(), 0);
    EXPECT_EQ(m_music->getSoundingEffects(), std::vector<int>{}) << "no call-out either";
}

}  // namespace
