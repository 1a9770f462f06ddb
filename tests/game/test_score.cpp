// The score counter: the multiplier on every increase, the floor at 0 on a penalty, the digits
// it shows and where, the missing-art case, the shake that always ends where it began, and the
// target row of a level game (the stars earned and the next star's score).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "levels/CLevelTask.h"
#include "status/CPlayerScore.h"

namespace {

using game_test::GameTest;
using game_test::Near;

class ScoreTest : public GameTest {
protected:
    // 4:3, so the visible height (720) is not the design height of 640.
    eng::Size windowSize() const override { return {1024.f, 768.f}; }

    void SetUp() override {
        GameTest::SetUp();
        if (withArt()) {
            image("GameMain/SceneTitle.png", 120, 60);
            image("fonts/GameScore.png", 17 * 11, 29);
        }
        eng::Scene* scene = eng::Scene::create();
        m_score = CPlayerScore::getInstance();
        scene->addChild(m_score, 4);
        run(scene);
    }
    virtual bool withArt() const { return true; }

    eng::LabelAtlas* label() const {
        for (eng::Node* child : m_score->getChildren())
            if (auto* atlas = dynamic_cast<eng::LabelAtlas*>(child)) return atlas;
        return nullptr;
    }

    CPlayerScore* m_score = nullptr;
};

// One change to the score: +points through increaseScore, -points through reduceScore.
struct Step {
    int multiplier;
    int points;  // negative: a penalty
    int expected;
};

TEST_F(ScoreTest, IncreasesAreMultipliedAndPenaltiesStopAtZero) {
    const std::vector<std::vector<Step>> runs = {
        // Double score: a fruit adds 2, a combo bonus of 5 adds 10.
        {{2, 1, 2}, {2, 1, 4}, {2, 1, 6}, {2, 5, 16}, {1, 1, 17}},
        // The level-mode bomb at 4 leaves 0, not -6; the next fruit counts from 0.
        {{1, 4, 4}, {1, -10, 0}, {1, 1, 1}},
        // Landing exactly on 0, and one above it.
        {{1, 7, 7}, {1, -6, 1}, {1, -1, 0}, {1, -1, 0}},
        // A penalty is not doubled.
        {{2, 10, 20}, {2, -10, 10}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        CPlayerScore::DelScore();
        CPlayerScore* score = CPlayerScore::getInstance();
        for (const Step& step : runs[r]) {
            g_iCurTime = step.multiplier;
            if (step.points >= 0)
                score->increaseScore(step.points);
            else
                score->reduceScore(-step.points);
            EXPECT_EQ(score->getCurScore(), step.expected) << "run " << r;
        }
    }
}

TEST_F(ScoreTest, DigitsShowTheScoreUnderTheTitle) {
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->getString(), "0");
    g_iCurTime = 2;
    m_score->increaseScore(6);
    EXPECT_EQ(label()->getString(), "12");
    m_score->reduceScore(20);
    EXPECT_EQ(label()->getString(), "0");

    const float H = m_director->getVisibleSize().height;
    ASSERT_NEAR(H, 720.f, 0.01f);
    EXPECT_TRUE(Near(label()->getPosition(), {80.f, H - 70.f}));
    EXPECT_EQ(label()->getLocalZOrder(), 2);
    EXPECT_EQ(label()->getContentSize(), (eng::Size{17.f, 29.f}));  // one glyph of 17 x 29
    eng::Sprite* title = nullptr;
    for (eng::Node* child : m_score->getChildren())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child)) title = sprite;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(Near(title->getPosition(), {50.f, H - 50.f}));
    EXPECT_EQ(title->getLocalZOrder(), 1);
    EXPECT_EQ(title->getContentSize(), (eng::Size{120.f, 60.f}));
}

TEST_F(ScoreTest, ShakeWaitsThenSwingsLeftAndRightAndEndsInPlace) {
    const eng::Vec2 start = m_score->getPosition();
    m_score->shakeScene();
    struct Sample {
        int frames;  // since the shake began, 1/60 s each
        float dx;
    } const samples[] = {{24, 0.f}, {36, -20.f}, {48, 0.f}, {60, 20.f}, {72, 0.f}};
    int done = 0;
    for (const Sample& s : samples) {
        frame(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(m_score->getPositionX() - start.x, s.dx, 0.5f) << "frame " << s.frames;
        EXPECT_EQ(m_score->getPositionY(), start.y);
    }
    EXPECT_EQ(m_score->getNumberOfRunningActions(), 0u);

    // A second shake on top of a running one: both relative, so back in place when both end.
    m_score->shakeScene();
    frame(30);
    m_score->shakeScene();
    frame(120);
    EXPECT_NEAR(m_score->getPositionX(), start.x, 1e-3f);
}

class ScoreWithoutArtTest : public ScoreTest {
protected:
    bool withArt() const override { return false; }
};

TEST_F(ScoreWithoutArtTest, MissingPicturesStillCount) {
    m_score->increaseScore(3);
    frame();
    EXPECT_EQ(m_score->getCurScore(), 3);
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->getString(), "3");
}

// --- Target row ---

// Level 7's thresholds are out of order (40, 130, 95): the next star is always the lowest one
// still above the score.
const char* const kTasks = R"([
  {"Level": 7, "Time": 60, "One_Star": 40, "Two_Star": 130, "Three_Star": 95, "Bomb_Num": 2, "Speed": 0.02}
])";

class TargetRowTest : public ScoreTest {
protected:
    // The smallest window: the row must still sit apart from the digits and inside it.
    eng::Size windowSize() const override { return {640.f, 360.f}; }
    void SetUp() override {
        ScoreTest::SetUp();
        const std::filesystem::path fonts = m_resources.path() + "/fonts";
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(std::string(PELMORA_TEST_RESOURCES) + "/fonts/Marker Felt.ttf",
                                   fonts / "Marker Felt.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        image("GameMain/TargetStar.png", 30, 30);
        std::filesystem::create_directories(m_resources.path() + "/Date");
        std::ofstream(m_resources.path() + "/Date/Task.json") << kTasks;
        CLevelTask::ResetInstance();
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
    }
    // A fresh counter for a game of `level`, on the running scene.
    CPlayerScore* counterFor(int level) {
        g_iLevel = level;
        CPlayerScore::DelScore();
        CPlayerScore* score = CPlayerScore::getInstance();
        m_director->getRunningScene()->addChild(score, 4);
        return score;
    }
    static int litStars(const CPlayerScore* score) {
        int lit = 0;
        for (int i = 0; i < 3; ++i) {
            const eng::Node* star = score->getChildByTag(CPlayerScore::kTargetStarTag + i);
            EXPECT_NE(star, nullptr) << i;
            if (star && star->getColor() == eng::Color3B::WHITE) ++lit;
        }
        return lit;
    }
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        const eng::Vec2 low = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 high = node->convertToWorldSpace({size.width, size.height});
        return {low, eng::Size(high.x - low.x, high.y - low.y)};
    }
};

TEST_F(TargetRowTest, LightsTheEarnedStarsAndNamesTheNextOnesScore) {
    CPlayerScore* score = counterFor(7);
    auto* next = dynamic_cast<eng::LabelTTF*>(score->getChildByTag(CPlayerScore::kNextStarTag));
    ASSERT_NE(next, nullptr);
    struct Row {
        int points;        // negative: the level's bomb penalty
        int lit;           // stars shown lit
        const char* next;  // the next star's score, or null once all three are earned
    } const rows[] = {{0, 0, "40"},   {39, 0, "40"},   {1, 1, "95"},    {55, 2, "130"},
                      {34, 2, "130"}, {1, 3, nullptr}, {-10, 2, "130"}, {500, 3, nullptr}};
    const float leftEdge = worldBox(next).getMinX();
    for (const Row& row : rows) {
        if (row.points >= 0)
            score->increaseScore(row.points);
        else
            score->reduceScore(-row.points);
        SCOPED_TRACE(score->getCurScore());
        EXPECT_EQ(litStars(score), row.lit);
        EXPECT_EQ(next->isVisible(), row.next != nullptr);
        if (row.next) {
            EXPECT_EQ(next->getString(), row.next);
            EXPECT_NEAR(worldBox(next).getMinX(), leftEdge, 0.5f) << "grows to the right";
        }
    }
}

TEST_F(TargetRowTest, SitsUnderTheDigitsInsideTheWindow) {
    CPlayerScore* score = counterFor(7);
    score->increaseScore(12345);  // more digits than a level reaches
    score->reduceScore(12345);
    const eng::Size visible = m_director->getVisibleSize();
    const eng::Rect window{0.f, 0.f, visible.width, visible.height};
    const eng::Rect digits = worldBox(label());
    std::vector<const eng::Node*> row{score->getChildByTag(CPlayerScore::kNextStarTag)};
    for (int i = 0; i < 3; ++i)
        row.push_back(score->getChildByTag(CPlayerScore::kTargetStarTag + i));
    for (const eng::Node* part : row) {
        ASSERT_NE(part, nullptr);
        const eng::Rect box = worldBox(part);
        EXPECT_GT(box.size.width, 0.f);
        EXPECT_TRUE(window.containsPoint(box.origin) &&
                    window.containsPoint({box.getMaxX(), box.getMaxY()}));
        EXPECT_LE(box.getMaxY(), digits.getMinY()) << "below the digits";
    }
}

TEST_F(TargetRowTest, OnlyALevelGameWithATaskHasARow) {
    for (int level : {0, -1, 9}) {
        CPlayerScore* score = counterFor(level);
        EXPECT_EQ(score->getChildByTag(CPlayerScore::kNextStarTag), nullptr) << level;
        EXPECT_EQ(score->getChildByTag(CPlayerScore::kTargetStarTag), nullptr) << level;
        score->increaseScore(50);
        EXPECT_EQ(score->getNextStarScore(), 0) << level;
    }
}

}  // namespace
