// The play scene: what a build stacks in each mode, the paused start, the three notifications,
// what the frame update does at the end of a game, for a missing item, a shake request and the
// classic speed ramp, and the pause screen a game in play comes back behind from the background.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GlobalState.h"
#include "engine/base/rand48.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/services/notification_center.h"
#include "engine/services/settings_store.h"
#include "engine/ui/pressables.h"
#include "game_test_fixture.h"
#include "play/CFruit.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "rewards/GiftManage.h"
#include "screens/CGameEnd.h"
#include "screens/CPauseScene.h"
#include "screens/ClassicEnd.h"

namespace {

using game_test::GameTest;
using Layout = std::vector<std::pair<std::string, int>>;  // class and z-order, in draw order

// Each test builds a real play scene with build(), steers it through the globals, the component
// singletons and posted notifications, steps it with frame(), and reads the outcome from the
// scene's child list. build() has to come first, because m_game, layout() and childrenOf() all
// rest on the scene it shows. A build leaves g_nPause true, so a test that needs the game to act
// clears the flag by hand first. Two parameterised fixtures extend this one: one posts the resume
// notification in combinations of game state, the other sends a game to the background and back.
class GameMainTest : public GameTest {
protected:
    // 4:3, so the visible height (720) differs from the design height of 640.
    eng::Size windowSize() const override { return {1024.f, 768.f}; }

    void SetUp() override {
        GameTest::SetUp();
        image("PauseScene/PauseBt.png", 90, 90);
        image("PauseScene/PauseBtSelect.png", 90, 90);
        // The best score is stored before PlayerData is initialised; the classic build test
        // expects it back in the label as Max_Score:345.
        eng::SettingsStore::getInstance()->setIntegerForKey("Max_Score", 345);
        PlayerData::getInstance()->init();
    }

    // Builds and shows the play scene of `level`, as the screens that lead to it do.
    CGameMain* build(int level) {
        // CreateMain() takes no argument, so the mode reaches it through this global, which must
        // be set first. A level of -1 gives a classic game, a positive one a level game.
        g_iLevel = level;
        eng::Scene* scene = CGameMain::CreateMain();
        EXPECT_NE(scene, nullptr);
        run(scene);
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value; a failed build is recorded and the test carries on. The pointer kept in m_game
        // holds no reference, so a test that outlives the scene must take its own RefPtr.
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        m_game = dynamic_cast<CGameMain*>(scene->getChildren().front());
        EXPECT_NE(m_game, nullptr);
        return m_game;
    }
    Layout layout() const {
        // Sorting first makes the child list match the draw order. Children with equal z-order
        // count too: in a classic game the label must come out before CPlayerScore, both at 4.
        m_game->sortAllChildren();
        Layout out;
        for (eng::Node* child : m_game->getChildren())
            out.emplace_back(child->getDescription(), child->getLocalZOrder());
        return out;
    }
    // Looks at direct children only, in whatever order the list has at the time. The dynamic_cast
    // also accepts classes derived from T.
    template <class T>
    std::vector<T*> childrenOf() const {
        std::vector<T*> out;
        for (eng::Node* child : m_game->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
        return out;
    }
    void post(const char* name) { eng::NotificationCenter::getInstance()->postNotification(name); }

    CGameMain* m_game = nullptr;
};

// --- Build ---

TEST_F(GameMainTest, ClassicGameStacksItsLayersInOrder) {
    build(-1);
    EXPECT_EQ(layout(), (Layout{{"CEffectMgr", 2},
                                {"CPlayerLife", 3},
                                {"LabelTTF", 4},
                                {"CPlayerScore", 4},
                                {"Menu", 5},
                                {"CItemManage", 5},
                                {"CFruitManage", 6},
                                {"CPlayer", 10},
                                {"AdvScene", 10}}));
    // The clock exists in a classic game as well but is not put in the scene, so its missing
    // parent is what shows the mode. A level game treats CPlayerLife the same way.
    EXPECT_EQ(GetPlayTime::getInstance()->getParent(), nullptr);
    EXPECT_EQ(CPlayerLife::getInstance()->getParent(), m_game);

    std::vector<eng::LabelTTF*> labels = childrenOf<eng::LabelTTF>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Max_Score:345");
    // The label hangs 100 below the visible top, at 620 here. Placed from the design height of 640
    // it would be at 540, which this window size is there to catch.
    EXPECT_TRUE(game_test::Near(labels[0]->getPosition(), {80.f, 720.f - 100.f}));
    EXPECT_EQ(labels[0]->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(labels[0]->getFontSize(), 16.f);

    std::vector<AdvScene*> offers = childrenOf<AdvScene>();
    ASSERT_EQ(offers.size(), 1u);
    // This is the id whose grant closes the offer; granting another id leaves it up.
    EXPECT_EQ(offers[0]->getGiftId(), 3);
}

TEST_F(GameMainTest, LevelGameHasClockAndHintButNoLivesOrBestScore) {
    build(3);
    EXPECT_EQ(layout(), (Layout{{"CEffectMgr", 2},
                                {"GetPlayTime", 3},
                                {"CPlayerScore", 4},
                                {"Menu", 5},
                                {"CItemManage", 5},
                                {"CFruitManage", 6},
                                {"GameHint", 8},
                                {"CPlayer", 10},
                                {"AdvScene", 10}}));
    EXPECT_EQ(CPlayerLife::getInstance()->getParent(), nullptr);
    EXPECT_EQ(g_iLevel, 3);
}

TEST_F(GameMainTest, PauseButtonSitsInAMenuAtTheOrigin) {
    build(-1);
    std::vector<eng::Menu*> menus = childrenOf<eng::Menu>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->getPosition(), eng::Vec2(0.f, 0.f));
    ASSERT_EQ(menus[0]->getChildrenCount(), 1u);
    auto* button = dynamic_cast<eng::MenuItemImage*>(menus[0]->getChildren().front());
    ASSERT_NE(button, nullptr);
    // With the menu at the origin, the button's own position is also its place in the scene, so
    // the tap below uses the same numbers.
    EXPECT_EQ(button->getPosition(), eng::Vec2(80.f, 100.f));
    EXPECT_EQ(button->getContentSize(), eng::Size(90.f, 90.f));

    post("AdvLayer");  // the gift offer guards the play scene until it goes
    // Cleared here so that the true value read after the tap is a new pause and not the one left
    // by the build.
    g_nPause = false;
    tap(80.f, 100.f);
    EXPECT_TRUE(g_nPause);
    std::vector<CPauseScene*> pauses = childrenOf<CPauseScene>();
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0]->getLocalZOrder(), 20);
}

TEST_F(GameMainTest, BuildForgetsThePreviousGameAndStartsPaused) {
    // Holding references keeps the old objects alive through the build. If they were freed, a new
    // object could land at an old address and the pointer comparison would fail for no reason.
    std::vector<eng::RefPtr<eng::Node>> previous{
        CFruitManage::getInstance(), CPlayer::getInstance(),      CEffectMgr::getInstance(),
        CPlayerLife::getInstance(),  CPlayerScore::getInstance(), CItemManage::getInstance(),
        GetPlayTime::getInstance()};
    // These three globals are set to the opposite of what a fresh build must leave, so each check
    // below proves a reset.
    g_nPause = false;
    g_bGameEnd = true;
    g_iCurTime = 2;
    build(-1);

    std::vector<eng::Node*> fresh{CFruitManage::getInstance(), CPlayer::getInstance(),
                                  CEffectMgr::getInstance(),   CPlayerLife::getInstance(),
                                  CPlayerScore::getInstance(), CItemManage::getInstance(),
                                  GetPlayTime::getInstance()};
    for (size_t i = 0; i < fresh.size(); ++i)
        EXPECT_NE(fresh[i], previous[i].get()) << previous[i]->getDescription();
    EXPECT_TRUE(g_nPause);
    EXPECT_FALSE(g_bGameEnd);
    EXPECT_EQ(g_iCurTime, 1);  // the fresh item bar resets the multiplier
    EXPECT_FALSE(m_game->isShowingHint());
    EXPECT_EQ(m_game->getSpeedScore(), 100);

    // Nothing in an empty game clears the pause by itself.
    CPlayerScore::getInstance()->increaseScore(500);
    // The 500 points are far beyond the first threshold of 100, yet after 120 frames it is still
    // 100: the speed ramp does not step while the game is paused.
    frame(120);
    EXPECT_TRUE(g_nPause);
    EXPECT_EQ(m_game->getSpeedScore(), 100);
}

TEST_F(GameMainTest, BuildReseedsTheRandomGeneratorWithZero) {
    // Another seed and one draw move the generator away from the state that seed 0 gives, so the
    // match below can only come from the build's own reseeding.
    eng::srand48Game(12345);
    eng::lrand48Game();
    build(-1);
    // A separate generator supplies the expected draws. Matching from draw 0 also means that the
    // build draws nothing after it reseeds.
    eng::Rand48 expected;
    expected.seed(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(eng::lrand48Game(), expected.next()) << "draw " << i;
}

TEST_F(GameMainTest, AGameThatIsGoneLeavesNothingForLateCallers) {
    build(-1);
    // This reference keeps the score alive past its scene, so its count can still be read once the
    // game is gone.
    const eng::RefPtr<CPlayerScore> score = CPlayerScore::getInstance();
    ASSERT_NE(score.get(), nullptr);
    // Back to a menu: the play scene is replaced and freed.
    run(eng::Scene::create());
    frame();
    EXPECT_EQ(score->getReferenceCount(), 1u) << "only the test still holds the old score";
    // After the game is gone getInstance() must give null for each component and not create a new
    // one, or a late caller would revive part of a dead game.
    const std::vector<eng::Node*> late{CFruitManage::getInstance(), CPlayer::getInstance(),
                                       CEffectMgr::getInstance(),   CPlayerLife::getInstance(),
                                       CPlayerScore::getInstance(), CItemManage::getInstance(),
                                       GetPlayTime::getInstance()};
    for (eng::Node* component : late) EXPECT_EQ(component, nullptr);
}

TEST_F(GameMainTest, AReplacedGameStandsStillWhileTheNextOneIsBuilt) {
    build(-1);
    // The reference is needed because getInstance() moves on to the next game's field once that
    // game is created.
    const eng::RefPtr<CFruitManage> oldField = CFruitManage::getInstance();
    g_nPause = false;
    frame(45);
    ASSERT_GT(oldField->getFruitArr().size(), 0u) << "the first wave is in the air";

    // A replay: the next game is made while the old scene still runs.
    const eng::RefPtr<CGameMain> next = CGameMain::create();
    ASSERT_NE(next.get(), nullptr);
    EXPECT_NE(CFruitManage::getInstance(), oldField.get());
    // Both games share this flag and creating the next one sets it. Left true, it would hold the
    // old game still by itself and the checks below would prove nothing.
    g_nPause = false;
    // What would make the old game act: a hidden object to take off its list, and the next
    // game's lives used up.
    const size_t listed = oldField->getFruitArr().size();
    oldField->getFruitArr().front()->getFruit()->setVisible(false);
    CPlayerLife::getInstance()->setCurHp(CPlayerLife::kMaxHp);
    frame(2);
    EXPECT_EQ(oldField->getFruitArr().size(), listed);
    // build() was not called again, so m_game and childrenOf() still refer to the old game.
    EXPECT_TRUE(childrenOf<ClassicEnd>().empty());
    EXPECT_FALSE(g_nPause);
}

// --- Notifications ---

struct GameMainCase {
    const char* name;
    bool gameEnded;
    bool hintShowing;
    // Expected g_nPause after the post. It starts true from the build and is cleared only when the
    // game has not ended and no hint is showing.
    bool pausedAfter;
};

class GameMainNotification : public GameMainTest,
                             public ::testing::WithParamInterface<GameMainCase> {};

TEST_P(GameMainNotification, ResumesUnlessEndedOrHintShowingAndAlwaysClearsTheItemFlag) {
    const GameMainCase& c = GetParam();
    build(c.hintShowing ? 2 : -1);  // a level game is built behind its hint
    // Set after build(), which resets it to false.
    g_bGameEnd = c.gameEnded;
    CItemManage::getInstance()->setNoItem(true);

    // In the cases that stay paused the flag does not change, so the log line is captured as proof
    // that the handler ran.
    testing::internal::CaptureStderr();
    post("GameMain");
    std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(g_nPause, c.pausedAfter);
    EXPECT_FALSE(CItemManage::getInstance()->getNoItem());
    EXPECT_NE(log.find("message call back"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(States, GameMainNotification,
                         ::testing::Values(GameMainCase{"running", false, false, false},
                                           GameMainCase{"ended", true, false, true},
                                           GameMainCase{"hintShowing", false, true, true},
                                           GameMainCase{"endedWithHint", true, true, true}),
                         [](const ::testing::TestParamInfo<GameMainCase>& info) {
                             return info.param.name;
                         });

TEST_F(GameMainTest, TheHintsTwoPostsShowAndHideIt) {
    // Capturing starts before the build because the first "LevelHint" is posted during it.
    testing::internal::CaptureStderr();
    build(4);  // the hint posts "LevelHint" as it is shown
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_game->isShowingHint());
    EXPECT_NE(log.find("pause!"), std::string::npos) << log;
    post("GameMain");
    EXPECT_TRUE(g_nPause);

    // The first post, made during the build, marked the hint as showing; this second one clears
    // the mark. It does not resume play by itself, so "GameMain" has to follow.
    post("LevelHint");
    EXPECT_FALSE(m_game->isShowingHint());
    post("GameMain");
    EXPECT_FALSE(g_nPause);
}

TEST_F(GameMainTest, LeavingTheSceneStopsObserving) {
    build(-1);
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    EXPECT_EQ(center->observerCount("GameMain"), 1u);
    EXPECT_EQ(center->observerCount("LevelHint"), 1u);
    EXPECT_EQ(center->observerCount("AdvLayer"), 1u);

    // Keeps the game alive after its scene is replaced, so the observers must have been removed on
    // leaving and not by destruction. A leftover observer would also show in the late posts below,
    // by marking a hint or clearing the pause.
    eng::RefPtr<CGameMain> keep(m_game);
    run(eng::Scene::create());
    EXPECT_EQ(center->observerCount("GameMain"), 0u);
    EXPECT_EQ(center->observerCount("LevelHint"), 0u);
    EXPECT_EQ(center->observerCount("AdvLayer"), 0u);
    post("LevelHint");
    post("GameMain");
    EXPECT_FALSE(keep->isShowingHint());
    EXPECT_TRUE(g_nPause);
}

TEST_F(GameMainTest, GrantOfAnOfferedGiftClosesTheOfferAndResumes) {
    build(-1);
    GiftManage::GrantGift(7);  // a store gift: the offer stays
    EXPECT_EQ(childrenOf<AdvScene>().size(), 1u);
    EXPECT_FALSE(g_nPause);

    // The first grant already resumed play, so the pause is set again to make the second grant do
    // its own resuming.
    g_nPause = true;
    GiftManage::GrantGift(3);
    EXPECT_TRUE(childrenOf<AdvScene>().empty());
    EXPECT_FALSE(g_nPause);
}

// --- Frame update ---

TEST_F(GameMainTest, ThirdMissEndsAClassicGameOnce) {
    build(-1);
    g_nPause = false;
    // Hp counts misses upwards from 0, so kMaxHp means that no lives are left.
    CPlayerLife::getInstance()->setCurHp(CPlayerLife::kMaxHp);
    CFruitManage::getInstance()->ToShake(true);
    frame();
    EXPECT_TRUE(g_nPause);
    EXPECT_TRUE(g_bGameEnd);
    std::vector<ClassicEnd*> ends = childrenOf<ClassicEnd>();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->getLocalZOrder(), 20);
    // The shake asked for in the frame the game ended is still carried out.
    EXPECT_FALSE(CFruitManage::getInstance()->getShake());

    // Hp still stands at kMaxHp during these frames, so a game that did not take its end just once
    // would add another ClassicEnd.
    frame(3);
    EXPECT_EQ(childrenOf<ClassicEnd>().size(), 1u);
}

TEST_F(GameMainTest, MissesDoNotEndALevelGame) {
    build(5);
    g_nPause = false;
    CPlayerLife::getInstance()->setCurHp(CPlayerLife::kMaxHp);
    frame(3);
    EXPECT_FALSE(g_nPause);
    EXPECT_TRUE(childrenOf<ClassicEnd>().empty());
    EXPECT_TRUE(childrenOf<CGameEnd>().empty());
}

TEST_F(GameMainTest, ItemWithNoneInStockIsGrantedAndPlayResumesInTheSameFrame) {
    build(-1);
    int grants = 0;
    // The counter's address serves as the observer's identity. The callback holds a reference to
    // this local variable, so it must be removed before the test returns.
    eng::NotificationCenter::getInstance()->addObserver(&grants, "GameMain",
                                                        [&grants](eng::Ref*) { ++grants; });
    g_nPause = false;
    CItemManage::getInstance()->setNoItem(true);
    frame();
    eng::NotificationCenter::getInstance()->removeObserver(&grants, "GameMain");
    EXPECT_EQ(grants, 1);
    EXPECT_FALSE(g_nPause);
    EXPECT_FALSE(CItemManage::getInstance()->getNoItem());
}

TEST_F(GameMainTest, ClassicSpeedRampTakesOneStepPerFrame) {
    build(-1);
    g_nPause = false;
    CPlayerScore::getInstance()->increaseScore(250);
    CFruitManage* fruit = CFruitManage::getInstance();
    const float start = fruit->getSpeed();
    std::vector<int> thresholds;
    for (int i = 0; i < 4; ++i) {
        frame();
        thresholds.push_back(m_game->getSpeedScore());
    }
    // With 250 points the first frame passes 100 and moves the threshold to 200, the second passes
    // 200 and moves it to 300, and the last two do nothing as 250 is below 300. The two steps
    // together lower the speed value by 0.002.
    EXPECT_EQ(thresholds, (std::vector<int>{200, 300, 300, 300}));
    EXPECT_FLOAT_EQ(fruit->getSpeed(), start - 0.002f);
}

TEST_F(GameMainTest, LevelGameHasNoSpeedRamp) {
    build(2);
    g_nPause = false;
    CPlayerScore::getInstance()->increaseScore(250);
    const float start = CFruitManage::getInstance()->getSpeed();
    frame(3);
    EXPECT_EQ(m_game->getSpeedScore(), 100);
    EXPECT_FLOAT_EQ(CFruitManage::getInstance()->getSpeed(), start);
}

// --- Coming back from the background ---

enum class Before { AsBuilt, InPlay, PausedByThePlayer, Ended };

// How the game stands when the app leaves.
struct ReturnCase {
    const char* name;
    int level;
    Before before;
    bool pausesOnReturn;  // a pause screen is put up on coming back
};

class GameMainReturn : public GameMainTest, public ::testing::WithParamInterface<ReturnCase> {
protected:
    void SetUp() override {
        GameMainTest::SetUp();
        image("PauseScene/PauseCancel.png", 140, 140);
    }
    void play() {
        post("AdvLayer");
        // A classic game has no hint, and the first "LevelHint" of a game marks one as showing, so
        // posting it there would block a later resume.
        if (g_iLevel > 0) post("LevelHint");  // the player dismissed the hint
        g_nPause = false;
    }
    void setUp(Before before) {
        switch (before) {
            case Before::AsBuilt:
                break;
            case Before::InPlay:
                play();
                break;
            case Before::PausedByThePlayer:
                play();
                tap(80.f, 100.f);
                ASSERT_EQ(childrenOf<CPauseScene>().size(), 1u);
                break;
            case Before::Ended:
                play();
                CPlayerLife::getInstance()->setCurHp(CPlayerLife::kMaxHp);
                frame();
                ASSERT_TRUE(g_bGameEnd);
                break;
        }
    }
    std::vector<float> fruitHeights() const {
        std::vector<float> heights;
        for (const auto& fruit : CFruitManage::getInstance()->getFruitArr())
            heights.push_back(fruit->getFruit()->getPositionY());
        return heights;
    }
};

TEST_P(GameMainReturn, AGameInPlayComesBackBehindThePauseScreen) {
    const ReturnCase& c = GetParam();
    build(c.level);
    setUp(c.before);
    // An ASSERT that fails inside setUp() returns only from setUp(), so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    const bool pausedBefore = g_nPause;
    const size_t pausesBefore = childrenOf<CPauseScene>().size();
    const size_t endsBefore = childrenOf<ClassicEnd>().size();
    frame(45);  // the first wave is up, when the game runs

    AppDelegate app;
    app.applicationDidEnterBackground();
    frame(30);
    app.applicationWillEnterForeground();

    // Counts are compared with those taken before leaving because a pause screen may already be
    // up: in PausedByThePlayer 1 stays 1, while in InPlay 0 becomes 1.
    EXPECT_EQ(childrenOf<CPauseScene>().size(), pausesBefore + (c.pausesOnReturn ? 1u : 0u));
    EXPECT_EQ(g_nPause, pausedBefore || c.pausesOnReturn);
    EXPECT_EQ(childrenOf<ClassicEnd>().size(), endsBefore);
    if (!c.pausesOnReturn) return;

    // Nothing moves behind the pause screen (once the one short move each object was in the
    // middle of has ended), and its resume, which the back key presses, lets the game go on.
    frame(6);
    const std::vector<float> heights = fruitHeights();
    // Two empty lists would compare equal, so without an object in the air the standstill check
    // would pass without testing anything.
    ASSERT_FALSE(heights.empty());
    frame(60);
    EXPECT_EQ(fruitHeights(), heights);
    EXPECT_EQ(CPlayerLife::getInstance()->getCurHp(), 0);

    ASSERT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_FALSE(g_nPause);
    EXPECT_TRUE(childrenOf<CPauseScene>().empty());
    frame(6);
    // A difference in the number of objects counts as well as a moved one; either shows that the
    // game runs again.
    EXPECT_NE(fruitHeights(), heights);
}

// The four cases that expect no new pause screen are already paused when the app leaves: by the
// build, by the pause button or by the end of the game.
INSTANTIATE_TEST_SUITE_P(
    States, GameMainReturn,
    ::testing::Values(ReturnCase{"classicInPlay", -1, Before::InPlay, true},
                      ReturnCase{"levelInPlay", 3, Before::InPlay, true},
                      ReturnCase{"classicBehindItsOffer", -1, Before::AsBuilt, false},
                      ReturnCase{"levelBehindItsHint", 3, Before::AsBuilt, false},
                      ReturnCase{"behindThePauseScreen", -1, Before::PausedByThePlayer, false},
                      ReturnCase{"ended", -1, Before::Ended, false}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return info.param.name; });

}  // namespace
