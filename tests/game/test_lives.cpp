// The lives counter: icons lost from the left, one log line per real miss, the extra life that
// brings back the icon lost last, and the bomb blast that jumps to 3 without touching icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "status/CPlayerLife.h"

namespace {

using game_test::GameTest;
using game_test::Near;

// Fixture that puts the CPlayerLife singleton into a running scene, so each test drives it
// directly and reads the result from its count, its sprite children and the log.
class LivesTest : public GameTest {
protected:
    eng::Size windowSize() const override { return {1024.f, 768.f}; }

    void SetUp() override {
        GameTest::SetUp();
        image("Player/PlayerHp/PlayerHp.png", 50, 46);
        eng::Scene* scene = eng::Scene::create();
        m_life = CPlayerLife::getInstance();
        scene->addChild(m_life, 3);
        run(scene);
        // The level is saved before it is raised to Debug, which the "[debug]" lines of a miss
        // need; TearDown puts it back so later tests don't inherit it.
        m_logLevel = eng::getLogLevel();
        eng::setLogLevel(eng::LogLevel::Debug);
    }
    void TearDown() override {
        eng::setLogLevel(m_logLevel);
        GameTest::TearDown();
    }

    // Keeps the order of getChildren(), which the tests rely on: index 0 is the leftmost icon.
    std::vector<eng::Sprite*> icons() const {
        std::vector<eng::Sprite*> out;
        for (eng::Node* child : m_life->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) out.push_back(sprite);
        return out;
    }
    // One character per icon from left to right, 'o' visible and '-' hidden, so "-oo" means only
    // the left one is gone.
    std::string shown() const {
        std::string out;
        for (eng::Sprite* icon : icons()) out += icon->isVisible() ? 'o' : '-';
        return out;
    }
    // Runs `op` and returns what it wrote to the log.
    template <class Op>
    std::string logOf(Op op) {
        testing::internal::CaptureStderr();
        op();
        return testing::internal::GetCapturedStderr();
    }

    CPlayerLife* m_life = nullptr;
    eng::LogLevel m_logLevel = eng::LogLevel::Info;
};

TEST_F(LivesTest, ThreeIconsAtTheTopRight) {
    const std::vector<eng::Sprite*> all = icons();
    ASSERT_EQ(all.size(), 3u);
    const eng::Size visible = m_director->getVisibleSize();
    for (int i = 0; i < 3; ++i) {
        // With a visible size of 1024 by 768 the icons sit at x = 824, 884 and 944, all at y =
        // 733.
        EXPECT_TRUE(Near(all[size_t(i)]->getPosition(),
                         {visible.width - 200.f + 60.f * float(i), visible.height - 35.f}));
        EXPECT_EQ(all[size_t(i)]->getLocalZOrder(), 4);
    }
    EXPECT_EQ(shown(), "ooo");
    // The count is of lives lost, not lives left: 0 with every icon showing, 3 when the game has
    // none to give.
    EXPECT_EQ(m_life->getCurHp(), 0);
}

TEST_F(LivesTest, MissesHideIconsFromTheLeftAndStopAtThree) {
    // The steps share one counter, so their order matters. Each log line holds the count before
    // the miss: the first writes 0 and leaves 1.
    struct Step {
        std::string log;  // what the miss writes
        int hp;
        std::string icons;
    } const steps[] = {
        {"[debug] 0\n", 1, "-oo"},
        {"[debug] 1\n", 2, "--o"},
        {"[debug] 2\n", 3, "---"},
        {"", 3, "---"},  // a fourth changes nothing and writes nothing
    };
    for (const Step& step : steps) {
        EXPECT_EQ(logOf([&] { m_life->reduceHp(); }), step.log);
        EXPECT_EQ(m_life->getCurHp(), step.hp);
        EXPECT_EQ(shown(), step.icons);
    }
}

TEST_F(LivesTest, ExtraLifeBringsBackTheIconLostLastAndNeverGoesBelowZero) {
    m_life->increaseHp();
    EXPECT_EQ(m_life->getCurHp(), 0);
    EXPECT_EQ(shown(), "ooo");
    m_life->reduceHp();
    m_life->reduceHp();
    // Two misses left "--o"; going from 2 back to 1 shows the middle icon again, not the leftmost.
    m_life->increaseHp();
    EXPECT_EQ(m_life->getCurHp(), 1);
    EXPECT_EQ(shown(), "-oo");
    m_life->increaseHp();
    // One more than was lost: the count goes 1, 0, 0. Had it slipped to -1, the next miss would
    // only bring it back to 0.
    m_life->increaseHp();
    EXPECT_EQ(m_life->getCurHp(), 0);
    EXPECT_EQ(shown(), "ooo");
    // Lost again from the left, as before.
    m_life->reduceHp();
    EXPECT_EQ(shown(), "-oo");
}

TEST_F(LivesTest, BombBlastJumpsToThreeAndLeavesTheIcons) {
    m_life->reduceHp();
    m_life->setCurHp(CPlayerLife::kMaxHp);
    EXPECT_EQ(m_life->getCurHp(), CPlayerLife::kMaxHp);
    EXPECT_EQ(shown(), "-oo");
    // The count is already 3, so this miss is ignored even though two icons still show.
    EXPECT_EQ(logOf([&] { m_life->reduceHp(); }), "");
    EXPECT_EQ(shown(), "-oo");
}

TEST_F(LivesTest, CountsWithoutItsPicture) {
    // The counter from SetUp is dropped and both the cached texture and the file are removed, so
    // the new one can't get its picture from either.
    CPlayerLife::DelPlayerLife();
    eng::TextureCache::getInstance()->removeAllTextures();
    std::filesystem::remove(m_resources.path() + "/Player/PlayerHp/PlayerHp.png");
    CPlayerLife* life = CPlayerLife::getInstance();
    ASSERT_NE(life, nullptr);
    // Four misses stop at 3, and the extra life then gives 2.
    for (int i = 0; i < 4; ++i) life->reduceHp();
    life->increaseHp();
    EXPECT_EQ(life->getCurHp(), 2);
}

}  // namespace
