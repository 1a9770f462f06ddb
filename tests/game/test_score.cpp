// The score counter: the multiplier on every increase, the floor at 0 on a penalty, the digits
// it shows and where, the missing-art case, and the shake that always ends where it began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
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

}  // namespace
