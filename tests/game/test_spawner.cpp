// The spawner: wave sizes, the rhythm of waves and throws, bomb odds in each mode (with and
// without a level record), the order of random draws pinned from a fixed seed, the extra-fruit
// burst, and the fruit speeds under the ramp and the slow-fruit item.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "levels/CLevelTask.h"
#include "test_fruit_fixture.h"

namespace {

using fruit_test::FieldTest;

class SpawnerTest : public FieldTest {
protected:
    // A fruit layer of its own (not the play field's) for a game of `level`, from `seed`.
    static eng::RefPtr<CFruitManage> freshField(int level, long seed) {
        g_iLevel = level;
        eng::srand48Game(seed);
        return eng::RefPtr<CFruitManage>(CFruitManage::create());
    }
    // Frames (counted from the field's first) at which the list grew, up to `frames` frames.
    std::vector<int> throwFrames(int frames) {
        std::vector<int> at;
        for (int f = 1; f <= frames; ++f) {
            const size_t before = listed();
            frame();
            if (listed() > before) at.push_back(m_frame + f);
        }
        m_frame += frames;
        return at;
    }
    // Steps an object of the list makes over `frames` frames.
    int stepsOf(const CFruit* fruit, int frames) {
        int steps = 0;
        for (int f = 0; f < frames; ++f) {
            const float before = fruit->getSpeedY();
            frame();
            if (fruit->getSpeedY() != before) ++steps;
        }
        return steps;
    }

    int m_frame = 0;  // frames run by throwFrames so far
};

// --- Waves ---

TEST_F(SpawnerTest, WavesGrowTwoThreeFourFiveThenMoveWithinThreeToSix) {
    startField(-1, 12345);
    eng::Rand48 mirror;
    mirror.seed(12345);
    std::vector<int> sizes;
    std::set<int> seen;
    for (int i = 0; i < 80; ++i) {
        const int previous = m_field->getWaveSize();
        m_field->addFruitSpeed();
        const int size = m_field->getWaveSize();
        sizes.push_back(size);
        if (i >= 4) {
            seen.insert(size);
            // A wave of 5 or 6 is followed by a drawn size, one of 3 or 4 by one larger by one.
            if (previous > 4)
                EXPECT_EQ(size, int(mirror.next() % 4) + 3) << "wave " << i + 1;
            else
                EXPECT_EQ(size, previous + 1) << "wave " << i + 1;
        }
    }
    EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 4), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
}

TEST_F(SpawnerTest, WaveWaitsHalfASecondThrowsEveryTenthAndWaitsForAnEmptyField) {
    startField(-1);
    // 30 frames of waiting (0.5 s); the frame that ends the wait is the first of the six that
    // gather 0.1 s towards the first throw.
    EXPECT_EQ(throwFrames(60), (std::vector<int>{35, 41}));
    EXPECT_EQ(m_field->getWaveSize(), 2);

    // An extra fruit that is still in the air holds the next wave back.
    m_field->ItemToAddFruit();
    const size_t burst = listed() - 2;
    for (size_t i = 0; i < 2; ++i) m_field->getFruitArr()[i]->getFruit()->setVisible(false);
    frame(2);  // one hidden object leaves per frame
    m_frame += 2;
    EXPECT_EQ(listed(), burst);
    EXPECT_EQ(throwFrames(60), (std::vector<int>{}));
    EXPECT_EQ(m_field->getWaveSize(), 2);

    // The last object leaves on frame `emptied`; the next frame starts the wait, 30 frames end
    // it, and six more (the last of the wait among them) bring the first throw.
    m_field->DelListObj();
    const int emptied = m_frame + int(burst);
    EXPECT_EQ(throwFrames(100), (std::vector<int>{emptied + 36, emptied + 42, emptied + 48}));
    EXPECT_EQ(m_field->getWaveSize(), 3);
}

TEST_F(SpawnerTest, NothingIsThrownWhilePaused) {
    startField(-1);
    g_nPause = true;
    EXPECT_EQ(throwFrames(120), (std::vector<int>{}));
    g_nPause = false;
    EXPECT_EQ(throwFrames(60), (std::vector<int>{155, 161}));
}

// --- Bomb odds ---

// Draws `count` kinds and checks each against the generator: a first draw a = r % 9 + 1 that is
// a fruit gives that fruit, and a nine that does not make a bomb is replaced by a fresh fruit
// draw r % 8 + 1. Returns (a, kind) per object.
struct Choice {
    int a;
    int kind;
};
std::vector<Choice> DrawKinds(CFruitManage* field, long seed, int count) {
    eng::Rand48 mirror;
    mirror.seed(seed);
    std::vector<Choice> out;
    for (int i = 0; i < count; ++i) {
        const int kind = field->AddfruitType();
        const int a = int(mirror.next() % 9) + 1;
        if (a <= 8) {
            EXPECT_EQ(kind, a) << "object " << i + 1;
        } else if (kind <= 8) {
            EXPECT_EQ(kind, int(mirror.next() % 8) + 1) << "object " << i + 1;
        }
        out.push_back({a, kind});
    }
    return out;
}

TEST_F(SpawnerTest, ClassicBombIsOneDrawInNine) {
    const eng::RefPtr<CFruitManage> field = freshField(-1, 7);
    int bombs = 0;
    for (const Choice& c : DrawKinds(field.get(), 7, 9000)) {
        EXPECT_EQ(c.kind == 9, c.a == 9);
        bombs += c.kind == 9;
    }
    EXPECT_NEAR(bombs, 1000, 100);
}

TEST_F(SpawnerTest, LevelBombsFollowTheLevelsCountThenOneEverySixteenAtMost) {
    struct Case {
        const char* name;
        int bombNum;
        int firstNines;    // the first nines drawn that are bombs whatever came before
        bool sixteenRule;  // afterwards a nine after 16 or more objects is a bomb
    };
    const Case cases[] = {
        {"no bombs", 0, 0, true},
        {"two bombs", 2, 2, true},
        // No wave ends here, so the cap of three bombs per wave holds for the whole run, and
        // with bombs left over the sixteen rule never comes in.
        {"more bombs than a wave takes", 100, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::RefPtr<CFruitManage> field = freshField(4, 99);
        CurTask task;
        task.m_iLevel = 4;
        task.m_iBombNum = c.bombNum;
        task.m_fSpeed = 0.03f;
        field->ApplyTask(&task);
        EXPECT_FLOAT_EQ(field->getSpeed(), 0.03f);
        EXPECT_FLOAT_EQ(field->getCurInterval(), 0.03f);

        int nines = 0;
        int since = 0;
        int bombs = 0;
        const std::vector<Choice> choices = DrawKinds(field.get(), 99, 3000);
        for (size_t i = 0; i < choices.size(); ++i) {
            const Choice& ch = choices[i];
            ++since;
            EXPECT_NE(ch.kind, 9) << "object " << i + 1;
            const bool bomb = ch.kind == 10;
            if (ch.a == 9) {
                ++nines;
                if (nines <= c.firstNines)
                    EXPECT_TRUE(bomb) << "nine " << nines;
                else
                    EXPECT_EQ(bomb, c.sixteenRule && since >= 16)
                        << "nine " << nines << " after " << since;
            }
            if (bomb) {
                ++bombs;
                since = 0;
            }
        }
        if (c.sixteenRule)
            EXPECT_GT(bombs, c.firstNines);
        else
            EXPECT_EQ(bombs, c.firstNines);
    }
}

TEST_F(SpawnerTest, LevelWithoutRecordLogsAndThrowsNoBombAtTheClassicSpeed) {
    eng::setLogLevel(eng::LogLevel::Warn);
    testing::internal::CaptureStderr();
    const eng::RefPtr<CFruitManage> field = freshField(3, 5);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("level 3 has no task record; playing at the classic speed with no bombs"),
              std::string::npos)
        << log;
    EXPECT_FLOAT_EQ(field->getSpeed(), 0.02f);
    EXPECT_FLOAT_EQ(field->getCurInterval(), 0.02f);
    int nines = 0;
    for (const Choice& c : DrawKinds(field.get(), 5, 3000)) {
        EXPECT_LE(c.kind, 8);
        nines += c.a == 9;
    }
    EXPECT_GT(nines, 200);
}

// --- Order of random draws ---

TEST_F(SpawnerTest, FirstWavesFromSeedZeroAreAlwaysTheSame) {
    // kind, throw point, sideways and vertical speed of the first three waves (2, 3, 4) of a
    // game seeded with 0, as the play scene seeds it. Any change to the order of the draws
    // changes this table.
    struct Thrown {
        int kind;
        eng::Vec2 pos;
        float speedX;
        float speedY;
    };
    const std::vector<Thrown> expected = {
        {2, {480, -114}, 2, 22}, {5, {265, -54}, 5, 22}, {6, {731, -51}, -3, 22},
        {1, {419, -105}, 3, 23}, {3, {345, -65}, 2, 22}, {6, {250, -44}, 1, 23},
        {2, {574, -99}, -2, 22}, {6, {295, -53}, 4, 22}, {3, {356, -102}, 1, 22},
    };
    startField(-1, 0);
    struct Seen {
        CFruit* fruit;
        Thrown thrown;
        int frame;
    };
    std::vector<Seen> seen;
    std::set<CFruit*> known;
    std::vector<eng::RefPtr<CFruit>> hold;  // nothing is freed and re-made at the same address
    for (int f = 1; f <= 1200; ++f) {
        frame();
        for (const eng::RefPtr<CFruit>& fruit : m_field->getFruitArr()) {
            if (!known.insert(fruit.get()).second) continue;
            hold.push_back(fruit);
            seen.push_back(
                {fruit.get(),
                 {fruit->getType(), fruit->getFruit()->getPosition(), 0.f, fruit->getSpeedY()},
                 f});
        }
        // At 0.02 s a step the first move has ended four frames after the throw.
        bool waiting = false;
        for (Seen& s : seen) {
            if (f == s.frame + 4)
                s.thrown.speedX = s.fruit->getFruit()->getPositionX() - s.thrown.pos.x;
            waiting = waiting || f < s.frame + 4;
        }
        // A wave thrown in full and measured: clear the field for the next one.
        if (waiting) continue;
        if (seen.size() >= expected.size()) break;
        if (seen.size() == 2 || seen.size() == 5) m_field->DelListObj();
    }
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(seen[i].thrown.kind, expected[i].kind);
        EXPECT_TRUE(game_test::Near(seen[i].thrown.pos, expected[i].pos));
        EXPECT_FLOAT_EQ(seen[i].thrown.speedX, expected[i].speedX);
        EXPECT_EQ(seen[i].thrown.speedY, expected[i].speedY);
    }
}

TEST_F(SpawnerTest, ExtraFruitBurstDrawsCountThenKindPositionAndSpeedsPerFruit) {
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L}) {
        SCOPED_TRACE(seed);
        const eng::RefPtr<CFruitManage> field = freshField(-1, seed);
        eng::Rand48 mirror;
        mirror.seed(seed);
        field->ItemToAddFruit();
        const size_t n = size_t(mirror.next() % 6) + 1;
        ASSERT_EQ(field->getFruitArr().size(), n);
        for (const eng::RefPtr<CFruit>& fruit : field->getFruitArr()) {
            EXPECT_EQ(fruit->getType(), int(mirror.next() % 8) + 1);
            const float x = float(mirror.next() % 640 + 160);
            const float y = float(-long(mirror.next() % 80) - 40);
            EXPECT_TRUE(game_test::Near(fruit->getFruit()->getPosition(), {x, y}));
            mirror.next();  // sideways speed
            EXPECT_EQ(fruit->getSpeedY(), float(22 + mirror.next() % 2));
        }
    }
}

TEST_F(SpawnerTest, ExtraFruitItemBurstsEveryThreeSeconds) {
    startField(-1, 3);
    m_field->ConsoleAddFruit(true);
    // 180 frames of 1/60 s are 3 s, even though their float sum falls a hair short.
    std::vector<int> at = throwFrames(185);
    ASSERT_GE(at.size(), 3u);
    EXPECT_EQ(at, (std::vector<int>{35, 41, 180}));
}

// --- Speeds ---

TEST_F(SpawnerTest, RampStepDuringSlowFruitLowersOnlyTheNormalSpeed) {
    startField(-1);
    CFruit* early = still(1, {300.f, 200.f});
    early->ControlSch(m_field->getCurInterval());
    struct Step {
        const char* what;
        float base;
        float inForce;
    };
    auto expectSpeeds = [&](const Step& s) {
        SCOPED_TRACE(s.what);
        EXPECT_FLOAT_EQ(m_field->getSpeed(), s.base);
        EXPECT_FLOAT_EQ(m_field->getCurInterval(), s.inForce);
    };
    expectSpeeds({"start", 0.02f, 0.02f});
    m_field->changeSpeed(0.001f);
    expectSpeeds({"ramp step", 0.019f, 0.019f});
    EXPECT_EQ(stepsOf(early, 12), 6) << "objects in the air keep their interval";

    m_field->changeFruitSpeed(0.06f);
    expectSpeeds({"slow fruit", 0.019f, 0.06f});
    EXPECT_EQ(stepsOf(early, 12), 3) << "everything in the air slows down";
    m_field->changeSpeed(0.001f);
    m_field->changeSpeed(0.001f);
    expectSpeeds({"ramp steps under slow fruit", 0.017f, 0.06f});
    CFruit* late = m_field->PutFruit({500.f, 200.f}, 2);
    EXPECT_EQ(stepsOf(late, 12), 3) << "new objects get the speed in force";

    m_field->changeFruitSpeed(m_field->getSpeed());
    expectSpeeds({"slow fruit ends", 0.017f, 0.017f});
    EXPECT_EQ(stepsOf(late, 12), 6);
}

TEST_F(SpawnerTest, RampHasNoLowerBound) {
    startField(-1);
    for (int i = 0; i < 25; ++i) m_field->changeSpeed(0.001f);
    EXPECT_NEAR(m_field->getSpeed(), -0.005f, 1e-6f);
    CFruit* fruit = m_field->PutFruit({500.f, 200.f}, 2);
    EXPECT_EQ(stepsOf(fruit, 10), 10) << "an interval below 0 steps every frame";
}

}  // namespace
