// The two end screens: their layout (and how it keeps clear of the item bar in narrow windows),
// the star rating (each threshold tested on its own), what a game stores and shows (the level's
// best as it was before the game, the classic best including it; nothing unless the best is
// beaten strictly; the new-best badge), the next-level rule read after storing and the shut look
// of its button, and where each button leads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalState.h"
#include "audio/MusicSetting.h"
#include "engine/base/geometry.h"
#include "engine/core/transition.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"
#include "items/CItemManage.h"
#include "levels/CLevelTask.h"
#include "levels/GameHint.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CGameEnd.h"
#include "screens/ClassicEnd.h"
#include "screens_test_fixture.h"
#include "status/CPlayerScore.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;
using Pairs = std::vector<std::pair<std::string, int>>;

// Levels 3 and 15 have thresholds in order; level 5 out of order; level 9 has no record.
const char* const kTasks = R"([
  {"Level": 3, "Time": 60, "One_Star": 100, "Two_Star": 200, "Three_Star": 300, "Bomb_Num": 2, "Speed": 0.02},
  {"Level": 5, "Time": 60, "One_Star": 500, "Two_Star": 300, "Three_Star": 800, "Bomb_Num": 2, "Speed": 0.02},
  {"Level": 15, "Time": 60, "One_Star": 10, "Two_Star": 20, "Three_Star": 30, "Bomb_Num": 2, "Speed": 0.02},
  {"Level": 16, "Time": 60, "One_Star": 10, "Two_Star": 20, "Three_Star": 30, "Bomb_Num": 2, "Speed": 0.02}
])";

// A test first calls progress() to fill the store, then end() to build the screen over m_scene.
// Tests that press a button call closeOffer() in between, because the gift offer lies over the
// buttons. The store, PlayerData, CLevelTask, CPlayerScore and the g_ globals are shared by the
// whole process, so their state has to be set up anew for every test.
class EndScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        store()->close();  // an empty store in memory
        // Singletons outlive a test. Without these resets, the progress or the task table read by
        // an earlier test would still be in force here.
        PlayerData::ResetInstance();
        CLevelTask::ResetInstance();
        std::filesystem::create_directories(m_resources.path() + "/Date");
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before ReadFile opens it.
        std::ofstream(m_resources.path() + "/Date/Task.json") << kTasks;
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        // Closed after the base teardown, so that what this test stored does not reach the next
        // one.
        store()->close();
    }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    // The progress as the store held it when the game started.
    void progress(const Pairs& stored) {
        // The writes must come before init(), which is where PlayerData takes over what the store
        // holds. Keys not listed stay absent, since SetUp emptied the store.
        for (const auto& [key, value] : stored) store()->setIntegerForKey(key, value);
        PlayerData::getInstance()->init();
    }
    // Ends a game of `level` with `score` as the play scene does: the screen over the field.
    template <class Screen>
    Screen* end(int level, int score) {
        // Screen::create() takes no arguments, so the level and the score must already be in the
        // globals when it runs. The tests pass -1 as the level of a classic game.
        g_iLevel = level;
        g_nPause = true;
        CPlayerScore::getInstance()->increaseScore(score);
        Screen* screen = Screen::create();
        // EXPECT and not ASSERT: a fatal assertion returns without a value and does not compile in
        // a function that returns a pointer.
        EXPECT_NE(screen, nullptr);
        // 20 is above the 5 at which EndScreenFit adds the item bar, so the end screen is drawn
        // over it.
        m_scene->addChild(screen, 20);
        return screen;
    }
    // Closes the gift offer that stands over the end screen.
    void closeOffer(eng::Node* screen) {
        // The growth time in frames at 60 a second, cut to a whole number, plus one to get past
        // its end. A time of 0.33 s, for example, is 19.8 frames, cut to 19, so 20 frames run.
        frame(int(AdvScene::kGrowTime * 60.f) + 1);
        press(screen, "BuyScene/Cancel.png");
    }
    // Looks at direct children only and keeps their order. Callers rely on that order: the best
    // comes first, then this game's score.
    static std::vector<std::string> atlasTexts(eng::Node* screen) {
        std::vector<std::string> out;
        for (eng::Node* child : screen->getChildren())
            if (auto* label = dynamic_cast<eng::LabelAtlas*>(child))
                out.push_back(label->getString());
        return out;
    }

    // Set in SetUp. Tests compare a screen's parent with it to tell whether the screen is still up
    // or has been taken off.
    eng::Scene* m_scene = nullptr;
};

// --- Layout ---

// A wide window: W / 960 differs from 1, and the corner buttons follow the width.
class WideEndScreenTest : public EndScreenTest {
protected:
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
};

struct Placed {
    std::string what;  // the picture's file, or the label's text
    // Compared with getPosition(), so it is relative to the parent: the screen for pictures and
    // labels, the menu for buttons.
    eng::Vec2 at;
    // Compared for pictures. The button and score checks test against a fixed 5 and 6, which their
    // rows repeat.
    int z;
};

// The helpers return void, so a failed ASSERT leaves only that helper and the test still goes on
// to check the other groups of elements.
class WideEndScreenLayout : public WideEndScreenTest {
protected:
    // The pictures directly on the screen, the backdrop first (scaled to the window's width).
    void expectPictures(eng::Node* screen, const std::vector<Placed>& pictures) {
        for (const Placed& p : pictures) {
            std::vector<eng::Sprite*> found = spritesOf(screen, p.what);
            // Exactly one: a picture added twice at the same place would look right on the screen
            // but fails here. It also guards the found[0] below.
            ASSERT_EQ(found.size(), 1u) << p.what;
            EXPECT_TRUE(Near(found[0]->getPosition(), p.at)) << p.what;
            EXPECT_EQ(found[0]->getLocalZOrder(), p.z) << p.what;
        }
        // Relies on the backdrop being the first row of the list; the other pictures' scales are
        // not checked.
        EXPECT_FLOAT_EQ(spritesOf(screen, pictures.front().what)[0]->getScale(),
                        m_director->getWinSize().width / 960.f);
    }
    // The buttons, in the screen's one menu at z 5.
    void expectButtons(eng::Node* screen, const std::vector<Placed>& buttons) {
        for (const Placed& b : buttons) {
            eng::MenuItemSprite* button = item(screen, b.what);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(Near(button->getPosition(), b.at)) << b.what;
            EXPECT_EQ(button->getParent()->getLocalZOrder(), 5) << b.what;
            // The button's parent is the menu and the menu's parent is the screen. A button nested
            // deeper would have its position measured in another space.
            EXPECT_EQ(button->getParent()->getParent(), screen) << b.what;
        }
    }
    // The best, then this game's score, lower-left corners on their places, at z 6.
    void expectScores(eng::Node* screen, const Placed& best, const Placed& score) {
        std::vector<eng::LabelAtlas*> labels;
        for (eng::Node* child : screen->getChildren())
            if (auto* label = dynamic_cast<eng::LabelAtlas*>(child)) labels.push_back(label);
        // The two labels are told apart only by the order in which they were added, so a third
        // label, or the two swapped, fails the test.
        ASSERT_EQ(labels.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const Placed& expected = i == 0 ? best : score;
            EXPECT_EQ(labels[i]->getString(), expected.what);
            EXPECT_TRUE(Near(labels[i]->getPosition(), expected.at)) << expected.what;
            EXPECT_EQ(labels[i]->getLocalZOrder(), 6);
        }
    }
    // The screen's gift offer at z 10.
    static void expectOffer(eng::Node* screen, int gift) {
        std::vector<AdvScene*> offers;
        for (eng::Node* child : screen->getChildren())
            if (auto* offer = dynamic_cast<AdvScene*>(child)) offers.push_back(offer);
        ASSERT_EQ(offers.size(), 1u);
        // The gift depends on the screen: the tests expect 2 after a level and 4 after a classic
        // game.
        EXPECT_EQ(offers[0]->getGiftId(), gift);
        EXPECT_EQ(offers[0]->getLocalZOrder(), 10);
    }
};

TEST_F(WideEndScreenLayout, LevelEndPlacesEveryElement) {
    // The stored best, 120, differs from the score, 250, and is lower. Swapped labels, or a best
    // read after the new one was stored, would therefore show up as wrong text.
    progress({{"Pass_Level", 3}, {"Level_3", 120}});
    CGameEnd* screen = end<CGameEnd>(3, 250);
    const eng::Size win = m_director->getWinSize();
    const float cx = win.width / 2.f, cy = win.height / 2.f;
    expectPictures(screen, {{"PauseScene/PauseScene.png", {cx, cy}, 0},
                            {"GameEnd/LevelEnd.png", {cx, cy}, 1},
                            {"GameEnd/EndTitle.png", {cx, cy + 135.f}, 1},
                            {"GameEnd/StarPos.png", {cx, cy - 160.f}, 1}});
    // Two placing rules meet here. The next level and replay buttons keep their distance from the
    // centre of the window, while the back and settings buttons stay 46 points from its upper
    // corners.
    expectButtons(screen, {{"GameEnd/NextLevel.png", {cx + 350.f, cy + 85.f}, 5},
                           {"GameMenu/GameExit.png", {46.f, win.height - 46.f}, 5},
                           {"GameEnd/ReStare.png", {cx - 340.f, cy + 5.f}, 5},
                           {"GameMenu/Settle.png", {win.width - 46.f, win.height - 46.f}, 5}});
    // The best as it was before this game.
    expectScores(screen, {"120", {cx, cy - 65.f}, 6}, {"250", {cx, cy + 15.f}, 6});
    expectOffer(screen, 2);
    // end() sets g_nPause itself but not this flag, so building the screen has to account for it.
    EXPECT_TRUE(g_bGameEnd);
}

TEST_F(WideEndScreenLayout, ClassicEndPlacesEveryElement) {
    progress({{"Max_Score", 90}});
    ClassicEnd* screen = end<ClassicEnd>(-1, 40);
    const eng::Size win = m_director->getWinSize();
    const float cx = win.width / 2.f, cy = win.height / 2.f;
    expectPictures(screen, {{"PauseScene/PauseScene.png", {cx, cy}, 0},
                            {"GameEnd/ClassianEnd.png", {cx, cy}, 1},
                            {"GameEnd/EndTitle.png", {cx, cy + 135.f}, 1}});
    expectButtons(screen, {{"GameEnd/Home.png", {cx + 350.f, cy + 85.f}, 5},
                           {"GameEnd/ReStare.png", {cx - 340.f, cy + 5.f}, 5}});
    // The score of 40 does not beat the stored 90, so the best stays 90 even though the classic
    // best takes this game into account.
    expectScores(screen, {"90", {cx - 10.f, cy - 70.f}, 6}, {"40", {cx - 10.f, cy + 10.f}, 6});
    expectOffer(screen, 4);
    EXPECT_TRUE(g_bGameEnd);
}

// --- Narrow windows ---

// The end screens over a play field with its item bar, in the window shapes of phones and
// tablets: the side buttons keep clear of the item buttons beside them, inside the window, and
// big enough for a finger (44 window points on a 844 x 390 phone are 72 design points).
class EndScreenFit : public EndScreenTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    eng::Size windowSize() const override { return GetParam(); }
    void SetUp() override {
        EndScreenTest::SetUp();
        // The overlap test needs item buttons with a real size, so each item gets a 100 x 100
        // picture before the bar is fetched and added to the scene.
        for (int item = 1; item <= CItemManage::kItemCount; ++item)
            image("GameItem/Item_" + std::to_string(item) + ".png", 100, 100);
        m_scene->addChild(CItemManage::getInstance(), 5);
    }
    void TearDown() override {
        // The bar is a singleton hanging in this test's scene. It is deleted before the base takes
        // the scene down, and so that the next window size starts with a new bar.
        CItemManage::DelItem();
        EndScreenTest::TearDown();
    }
    // Both corners are converted before the size is taken, so the scale of the node and of its
    // parents counts: a button 100 wide at scale 0.8 gives a box 80 wide. This holds for nodes
    // that are neither rotated nor mirrored.
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        const eng::Vec2 low = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 high = node->convertToWorldSpace({size.width, size.height});
        return {low, eng::Size(high.x - low.x, high.y - low.y)};
    }
    // Walks the tree depth first and appends to `out`. It does not descend into a button once
    // found, so nothing nested inside one is listed separately.
    static void menuItems(const eng::Node* root, std::vector<const eng::MenuItem*>& out) {
        for (const eng::Node* child : root->getChildren()) {
            if (const auto* button = dynamic_cast<const eng::MenuItem*>(child))
                out.push_back(button);
            else
                menuItems(child, out);
        }
    }
};

TEST_P(EndScreenFit, SideButtonsStandClearOfTheItemBarInsideTheWindow) {
    progress({{"Pass_Level", 3}});
    std::vector<const eng::MenuItem*> bar;
    menuItems(CItemManage::peek(), bar);
    // With an empty bar the overlap loop below would compare nothing and the test would pass
    // without having tested anything.
    ASSERT_FALSE(bar.empty());
    const eng::Size visible = m_director->getVisibleSize();
    const eng::Rect window{0.f, 0.f, visible.width, visible.height};
    // 44 / 390 * 640 = 72.2 design points, taking the phone's height of 390 as 640 design points.
    // The same minimum is used for every window shape.
    const float fingerTip = 44.f / 390.f * 640.f;
    // Both screens are built before the loop body first runs, so they stand in the scene together
    // during the first round. That does no harm, as only their own boxes are compared with the
    // window and the bar.
    for (const auto& [screen, sides] :
         {std::pair<eng::Node*, std::vector<const char*>>{
              end<CGameEnd>(3, 10), {"GameEnd/NextLevel.png", "GameEnd/ReStare.png"}},
          {end<ClassicEnd>(-1, 10), {"GameEnd/Home.png", "GameEnd/ReStare.png"}}}) {
        for (const char* side : sides) {
            const eng::MenuItemSprite* button = item(screen, side);
            ASSERT_NE(button, nullptr);
            const eng::Rect box = worldBox(button);
            // The box is upright, so if its lower-left and upper-right corners are inside the
            // window, the whole of it is.
            EXPECT_TRUE(window.containsPoint(box.origin) &&
                        window.containsPoint({box.getMaxX(), box.getMaxY()}))
                << side << " " << screen->getDescription();
            EXPECT_GE(box.size.width, fingerTip) << side;
            for (const eng::MenuItem* itemButton : bar)
                EXPECT_FALSE(box.intersectsRect(worldBox(itemButton)))
                    << side << " " << screen->getDescription() << " over item "
                    << itemButton->getTag();
        }
        screen->removeFromParent();
    }
}

// The shapes run from 1.33 to 1 (1024 x 768) to 2.17 to 1 (2340 x 1080). 1280 x 720 and 640 x 360
// have the same shape in different sizes.
INSTANTIATE_TEST_SUITE_P(Windows, EndScreenFit,
                         ::testing::Values(eng::Size{844.f, 390.f}, eng::Size{2340.f, 1080.f},
                                           eng::Size{1280.f, 720.f}, eng::Size{960.f, 640.f},
                                           eng::Size{1024.f, 768.f}, eng::Size{640.f, 360.f}),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             // Gives names such as "844x390". GoogleTest accepts only letters,
                             // digits and underscores here, and the names must differ within the
                             // suite.
                             return std::to_string(int(info.param.width)) + "x" +
                                    std::to_string(int(info.param.height));
                         });

// --- Stars ---

struct StarCase {
    // Becomes the end of the test's name, so it must be unique in the suite and free of spaces and
    // punctuation.
    const char* name;
    int level;
    int score;
    int stars;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StarCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.name;
}

class StarRating : public EndScreenTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarRating, EachThresholdCountsOnItsOwnAndTheStarsFillThePlacesFromTheFirst) {
    const StarCase& c = GetParam();
    // Higher than the levels rated here (3, 5 and 9), so none of the cases plays the highest open
    // level and only the rating varies.
    progress({{"Pass_Level", 16}});
    CGameEnd* screen = end<CGameEnd>(c.level, c.score);
    EXPECT_EQ(screen->getStarNum(), c.stars);

    const eng::Size visible = m_director->getVisibleSize();
    // The places from left to right, the middle one 15 points lower. A single star goes to the
    // left place, not to the middle, even when it was earned by the second threshold alone.
    const eng::Vec2 places[3] = {{visible.width / 2.f - 100.f, visible.height / 2.f - 150.f},
                                 {visible.width / 2.f, visible.height / 2.f - 165.f},
                                 {visible.width / 2.f + 100.f, visible.height / 2.f - 150.f}};
    std::vector<eng::Sprite*> stars = spritesOf(screen, "GameEnd/Star.png");
    // Fatal, because the loop below indexes `stars` up to the expected count.
    ASSERT_EQ(int(stars.size()), c.stars);
    for (int i = 0; i < c.stars; ++i) {
        EXPECT_TRUE(Near(stars[size_t(i)]->getPosition(), places[i])) << "star " << i + 1;
        EXPECT_EQ(stars[size_t(i)]->getLocalZOrder(), 4);
    }
}

// A threshold is met by reaching it: on level 3, 99 points give no star and 100 give one. On level
// 5, 500 points meet 500 and 300 but not 800, which makes two.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, StarRating,
    ::testing::Values(StarCase{"noScore", 3, 0, 0}, StarCase{"justBelowOne", 3, 99, 0},
                      StarCase{"exactlyOne", 3, 100, 1}, StarCase{"exactlyTwo", 3, 200, 2},
                      StarCase{"justBelowThree", 3, 299, 2}, StarCase{"three", 3, 950, 3},
                      // 500, 300, 800: 400 meets only the second test, and still earns one star.
                      StarCase{"outOfOrderSecondOnly", 5, 400, 1},
                      StarCase{"outOfOrderFirstTwo", 5, 500, 2},
                      StarCase{"noTaskRecord", 9, 5000, 0}),
    [](const ::testing::TestParamInfo<StarCase>& info) { return info.param.name; });

// --- Storing the result and the next level ---

struct ResultCase {
    const char* name;
    Pairs before;  // the progress stored when the game starts
    int level;
    int score;
    // Only the keys named here are read back. A key that was never written reads as 0, which is
    // what the level 9 row expects for its best and its stars.
    Pairs after;              // the progress stored once the screen is built
    int shownBest;            // the best label
    int nextLevel;            // where next level leads, or 0 when it refuses
    // Null in the rows where next level works, since it is read only when nextLevel is 0.
    const char* refusedHint;  // the end hint it shows then
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelResult : public EndScreenTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LevelResult, StoresOnlyABetterBestAndNextLevelReadsThePassLevelAfterwards) {
    const ResultCase& c = GetParam();
    progress(c.before);
    // Held by a reference because a successful press takes the screen off the scene, and the test
    // still asks for its parent afterwards.
    const eng::RefPtr<CGameEnd> screen = end<CGameEnd>(c.level, c.score);
    Pairs stored;
    for (const auto& [key, value] : c.after)
        stored.emplace_back(key, store()->getIntegerForKey(key));
    EXPECT_EQ(stored, c.after);
    // The best from before this game: in "betterGameWithTwoStarsOpensTheNext" the store already
    // holds 250 while the screen still shows 150.
    EXPECT_EQ(screen->getShownBest(), c.shownBest);
    EXPECT_EQ(atlasTexts(screen.get()),
              (std::vector<std::string>{std::to_string(c.shownBest), std::to_string(c.score)}));
    EXPECT_EQ(spritesOf(screen.get(), "GameEnd/NewBest.png").size(),
              c.score > c.shownBest ? 1u : 0u)
        << "a new best is a score above the best shown";
    // The button looks shut exactly when it will refuse.
    eng::MenuItemSprite* next = item(screen.get(), "GameEnd/NextLevel.png");
    ASSERT_NE(next, nullptr);
    const bool shut = c.nextLevel == 0;
    EXPECT_EQ(next->getChildByName(CGameEnd::kLockName) != nullptr, shut);
    // White means no tint, so an open button must keep its plain colours and a shut one must be
    // tinted.
    EXPECT_EQ(next->getNormalImage()->getColor() == eng::Color3B::WHITE, !shut);

    // The offer covers the buttons, so it has to go before next level can be pressed.
    closeOffer(screen.get());
    // Taken after the screen has stored its result, so the comparison at the end covers the press
    // alone.
    const Pairs untouched = store()->keys();
    press(screen.get(), "GameEnd/NextLevel.png");
    EXPECT_TRUE(clicked());
    if (c.nextLevel > 0) {
        EXPECT_EQ(g_iLevel, c.nextLevel);
        EXPECT_EQ(screen->getParent(), nullptr);
        // Next level turns a page, unlike the other ways out, which fade.
        EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "TransitionPageTurn");
        EXPECT_EQ(sceneAfterTransition(), "Scene") << "a play scene";
    } else {
        EXPECT_EQ(g_iLevel, c.level);
        EXPECT_EQ(screen->getParent(), m_scene) << "the screen stays";
        GameHint* hint = nullptr;
        for (eng::Node* child : screen->getChildren())
            if (auto* h = dynamic_cast<GameHint*>(child)) hint = h;
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getLocalZOrder(), 10);
        // The hint's text is found by its tag; the cast also checks that the node under that tag
        // is a label.
        auto* text = dynamic_cast<eng::LabelTTF*>(hint->getChildByTag(GameHint::kEndHintTag));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), c.refusedHint);
    }
    EXPECT_EQ(store()->keys(), untouched) << "the button stores nothing";
}

// Expected where the following level lies beyond Pass_Level after storing. One star on level 3
// leaves Pass_Level at 3, so level 4 stays shut.
const char* const kTwoStars = "Get Two_Star To NextLevel!";
// Expected after level 16 even with three stars: Pass_Level stays at 16 and there is no level to
// move on to.
const char* const kNoneLeft = "Please wait to update!";

// One game per row, in the order of ResultCase's fields.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Games, LevelResult,
    ::testing::Values(
        ResultCase{"firstGameTwoStarsOpensTheNext", {{"Pass_Level", 3}}, 3, 250,
                   {{"Level_3", 250}, {"LevelStar_3", 2}, {"Pass_Level", 4}}, 0, 4, nullptr},
        ResultCase{"worseReplayChangesNothingAndStillMovesOn",
                   {{"Pass_Level", 4}, {"Level_3", 250}, {"LevelStar_3", 2}}, 3, 50,
                   {{"Level_3", 250}, {"LevelStar_3", 2}, {"Pass_Level", 4}}, 250, 4, nullptr},
        ResultCase{"oneStarOnTheHighestOpenLevelStays", {{"Pass_Level", 3}}, 3, 150,
                   {{"Level_3", 150}, {"LevelStar_3", 1}, {"Pass_Level", 3}}, 0, 0, kTwoStars},
        ResultCase{"betterGameWithTwoStarsOpensTheNext",
                   {{"Pass_Level", 3}, {"Level_3", 150}, {"LevelStar_3", 1}}, 3, 250,
                   {{"Level_3", 250}, {"LevelStar_3", 2}, {"Pass_Level", 4}}, 150, 4, nullptr},
        ResultCase{"equalScoreStoresNothing",
                   {{"Pass_Level", 3}, {"Level_3", 150}, {"LevelStar_3", 1}}, 3, 150,
                   {{"Level_3", 150}, {"LevelStar_3", 1}, {"Pass_Level", 3}}, 150, 0, kTwoStars},
        ResultCase{"belowThePassLevelOpensNothing", {{"Pass_Level", 6}}, 3, 250,
                   {{"Level_3", 250}, {"LevelStar_3", 2}, {"Pass_Level", 6}}, 0, 4, nullptr},
        ResultCase{"fifteenOpensTheLast", {{"Pass_Level", 15}}, 15, 30,
                   {{"Level_15", 30}, {"LevelStar_15", 3}, {"Pass_Level", 16}}, 0, 16, nullptr},
        ResultCase{"theLastLevelNeverMovesOn", {{"Pass_Level", 16}}, 16, 30,
                   {{"Level_16", 30}, {"LevelStar_16", 3}, {"Pass_Level", 16}}, 0, 0, kNoneLeft},
        ResultCase{"noTaskRecordStoresNothingAndOpensNothing", {{"Pass_Level", 9}}, 9, 500,
                   {{"Level_9", 0}, {"LevelStar_9", 0}, {"Pass_Level", 9}}, 0, 0, kTwoStars}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return info.param.name; });
// clang-format on

TEST_F(EndScreenTest, ALevelWithoutATaskRecordIsLoggedAsRatedZero) {
    progress({{"Pass_Level", 9}});
    // The capture encloses only the building of the screen, so the message must come from there
    // and not from a later button press.
    testing::internal::CaptureStderr();
    end<CGameEnd>(9, 500);
    const std::string log = testing::internal::GetCapturedStderr();
    // A search and not an equality, so a prefix or other lines in the log do not matter.
    EXPECT_NE(log.find("level 9 has no task record; rated 0 stars"), std::string::npos) << log;
}

struct ClassicCase {
    const char* name;
    int storedBest;  // 0: never stored
    int score;
    int bestAfter;  // stored under "Max_Score" and shown by the best label
};

void PrintTo(const ClassicCase& c, std::ostream* os) {
    *os << c.name;
}

class ClassicResult : public EndScreenTest, public ::testing::WithParamInterface<ClassicCase> {};

TEST_P(ClassicResult, StoresOnlyABetterBestAndShowsTheBestIncludingThisGame) {
    const ClassicCase& c = GetParam();
    // A stored best of 0 means the key is left out altogether, not written as 0.
    progress(c.storedBest > 0 ? Pairs{{"Max_Score", c.storedBest}} : Pairs{});
    const Pairs before = store()->keys();
    ClassicEnd* screen = end<ClassicEnd>(-1, c.score);
    // The default of -1 tells a missing key from a stored 0. With no best and a score of 0, the
    // key must still be missing afterwards.
    EXPECT_EQ(store()->getIntegerForKey("Max_Score", -1), c.bestAfter > 0 ? c.bestAfter : -1);
    // Equal, lower and zero scores end here: the whole list of stored keys must be as it was, not
    // just the best.
    if (c.bestAfter == c.storedBest) {
        EXPECT_EQ(store()->keys(), before) << "nothing written";
    }
    EXPECT_EQ(screen->getShownBest(), c.bestAfter);
    EXPECT_EQ(atlasTexts(screen),
              (std::vector<std::string>{std::to_string(c.bestAfter), std::to_string(c.score)}));
    // Strictly above the old best: 201 against 200 earns the badge, 120 against 120 does not.
    EXPECT_EQ(spritesOf(screen, "GameEnd/NewBest.png").size(), c.score > c.storedBest ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Games, ClassicResult,
    ::testing::Values(ClassicCase{"firstGame", 0, 120, 120}, ClassicCase{"equal", 120, 120, 120},
                      ClassicCase{"lower", 200, 50, 200}, ClassicCase{"nothingEver", 0, 0, 0},
                      ClassicCase{"better", 200, 201, 201}),
    [](const ::testing::TestParamInfo<ClassicCase>& info) { return info.param.name; });

// --- Where the buttons lead ---

struct WayOut {
    const char* name;
    bool classic;
    const char* button;
    // A play scene is recognised by the plain description "Scene"; the menus have descriptions of
    // their own.
    const char* scene;  // running once the fade is over
    // The same level the game was ended with, since neither leaving nor replaying changes it.
    int levelAfter;
    int musicAfter;  // the last music started: the menu's (0), or the new play scene's (1)
};

void PrintTo(const WayOut& c, std::ostream* os) {
    *os << c.name;
}

class EndScreenButtons : public EndScreenTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(EndScreenButtons, ClickAndFadeToTheirScene) {
    const WayOut& c = GetParam();
    progress({{"Pass_Level", 3}});
    // The two screens are different types, so both branches are cast to their common base for the
    // conditional to have one type.
    eng::Node* screen = c.classic ? static_cast<eng::Node*>(end<ClassicEnd>(-1, 10))
                                  : static_cast<eng::Node*>(end<CGameEnd>(3, 10));
    // The press removes the screen from its parent, which may hold the last reference; this one
    // keeps it valid for the check below.
    eng::RefPtr<eng::Node> keep(screen);
    closeOffer(screen);
    press(screen, c.button);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(screen->getParent(), nullptr);
    // Checked straight after the press, while the fade is still the running scene.
    // sceneAfterTransition() then lets it finish, so the order of these two lines matters.
    EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "TransitionFade");
    EXPECT_EQ(sceneAfterTransition(), c.scene);
    EXPECT_EQ(g_iLevel, c.levelAfter);
    // Read once the new scene is running, because the music expected here is the one belonging to
    // that scene.
    EXPECT_EQ(m_music->getLastMusic(), c.musicAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EndScreenButtons,
    ::testing::Values(WayOut{"levelBack", false, "GameMenu/GameExit.png", "CLevelSelect", 3, 0},
                      WayOut{"levelReplay", false, "GameEnd/ReStare.png", "Scene", 3, 1},
                      WayOut{"classicHome", true, "GameEnd/Home.png", "CGameSelect", -1, 0},
                      WayOut{"classicReplay", true, "GameEnd/ReStare.png", "Scene", -1, 1}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return info.param.name; });

TEST_F(EndScreenTest, SettingsOpenTheSoundPanelOverTheScreen) {
    progress({{"Pass_Level", 3}});
    CGameEnd* screen = end<CGameEnd>(3, 10);
    closeOffer(screen);
    press(screen, "GameMenu/Settle.png");
    EXPECT_TRUE(clicked());
    // Unlike the ways out, settings leaves both the screen and the running scene in place; the
    // panel is simply added on top.
    EXPECT_EQ(screen->getParent(), m_scene);
    EXPECT_EQ(m_director->getRunningScene(), m_scene);
    size_t panels = 0;
    for (eng::Node* child : screen->getChildren())
        if (dynamic_cast<MusicSetting*>(child)) {
            ++panels;
            EXPECT_EQ(child->getLocalZOrder(), 10);
        }
    // One press must open exactly one panel.
    EXPECT_EQ(panels, 1u);
}

TEST_F(EndScreenTest, TheOfferCoversTheButtonsUntilClosedAndTheResultIsStoredBefore) {
    progress({{"Pass_Level", 3}});
    CGameEnd* screen = end<CGameEnd>(3, 250);
    // Read before any button is touched: building the screen is enough to store the result, so it
    // does not depend on how the player leaves.
    EXPECT_EQ(store()->getIntegerForKey("Level_3"), 250);
    // Lets the offer grow to its full size but, unlike closeOffer(), leaves it standing.
    frame(int(AdvScene::kGrowTime * 60.f) + 1);
    // The back button: the offer's own buttons stand over the replay and next level buttons.
    eng::MenuItemSprite* back = item(screen, "GameMenu/GameExit.png");
    ASSERT_NE(back, nullptr);
    const eng::Vec2 at = centreOf(back);
    // The tap is aimed at a point in the window, not at the button itself, so whatever lies on top
    // there receives it.
    tap(at.x, at.y);
    frame();
    // Had the tap reached the back button, the screen would have been taken off the scene, as the
    // "levelBack" case shows.
    EXPECT_EQ(screen->getParent(), m_scene) << "the offer's guard took the tap";
    EXPECT_TRUE(g_nPause);
}

}  // namespace
