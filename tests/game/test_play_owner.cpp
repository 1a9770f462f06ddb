// Who owns the per-game play components: made only for a game that owns them, forgotten when a
// newer game takes over or the owner goes, and never made while an owner forgets them.
#include <gtest/gtest.h>

#include <memory>

#include "app/PlayComponent.h"
#include "app/PlayOwner.h"
#include "engine/base/ref.h"
#include "game_test_fixture.h"
#include "status/CPlayerScore.h"

namespace {

using game_test::GameTest;

// A component that reaches for the score from its destructor, as a late callback would.
class LateCaller : public eng::Node, public PlayComponent<LateCaller> {
public:
    static LateCaller* create() { return eng::createWith<LateCaller>(); }
    ~LateCaller() override { s_bGotScore = CPlayerScore::getInstance() != nullptr; }
    static inline bool s_bGotScore = false;
};

class PlayOwnerTest : public GameTest {};

TEST_F(PlayOwnerTest, OneInstancePerGamePeekNeverMakesOne) {
    PlayOwner game;
    EXPECT_EQ(CPlayerScore::peek(), nullptr);
    CPlayerScore* score = CPlayerScore::getInstance();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(CPlayerScore::getInstance(), score);
    EXPECT_EQ(CPlayerScore::peek(), score);

    game.forgetAll();
    EXPECT_EQ(CPlayerScore::peek(), nullptr);
    CPlayerScore* fresh = CPlayerScore::getInstance();
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(CPlayerScore::peek(), fresh);
}

TEST_F(PlayOwnerTest, AfterItsGameHasGoneEveryCallerGetsNullAndHoldersKeepTheirObject) {
    eng::RefPtr<CPlayerScore> held;
    unsigned holders = 0;
    {
        PlayOwner game;
        held = CPlayerScore::getInstance();
        holders = held->getReferenceCount();
    }
    EXPECT_EQ(held->getReferenceCount(), holders - 1) << "forgotten, not destroyed";
    EXPECT_EQ(CPlayerScore::peek(), nullptr);
    EXPECT_EQ(CPlayerScore::getInstance(), nullptr);
    EXPECT_EQ(CPlayerScore::peek(), nullptr) << "a late getInstance() made nothing";
}

TEST_F(PlayOwnerTest, ANewerGameTakesOverAndTheOlderOneGoingLeavesItAlone) {
    auto older = std::make_unique<PlayOwner>();
    const eng::RefPtr<CPlayerScore> oldScore = CPlayerScore::getInstance();
    PlayOwner newer;
    EXPECT_FALSE(older->isCurrent());
    EXPECT_TRUE(newer.isCurrent());
    EXPECT_EQ(CPlayerScore::peek(), nullptr) << "the older game's score was forgotten";
    CPlayerScore* newScore = CPlayerScore::getInstance();
    EXPECT_NE(newScore, oldScore.get());

    older.reset();
    EXPECT_EQ(CPlayerScore::peek(), newScore);
    EXPECT_TRUE(newer.isCurrent());
}

TEST_F(PlayOwnerTest, NothingIsMadeWhileAGameForgetsItsComponents) {
    PlayOwner game;
    ASSERT_NE(CPlayerScore::getInstance(), nullptr);
    ASSERT_NE(LateCaller::getInstance(), nullptr);
    eng::AutoreleasePool::getInstance()
        .clear();  // now held by its slot alone: freed when forgotten
    LateCaller::s_bGotScore = true;
    game.forgetAll();
    EXPECT_FALSE(LateCaller::s_bGotScore);
    EXPECT_EQ(CPlayerScore::peek(), nullptr);
}

}  // namespace
