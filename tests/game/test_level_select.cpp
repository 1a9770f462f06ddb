// The level select: which level stands where on the two pages, which are shut (above the pass
// level or without a task record), the stars and numbers on every button, the layout of the
// boxes at two window widths, what a tap on an open or a shut level does, the page view's
// 30-point threshold and the blinking arrows, and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalState.h"
#include "audio/MusicSetting.h"
#include "engine/actions/action_manager.h"
#include "engine/scene/label_atlas.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/page_view.h"
#include "engine/ui/pressables.h"
#include "levels/CLevelTask.h"
#include "levels/GameHint.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "screens/CLevelSelect.h"
#include "screens_test_fixture.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;
using Pairs = std::vector<std::pair<std::string, int>>;

// Every level has a task record but 12.
std::string Tasks() {
    std::string json = "[";
    for (int level = 1; level <= 16; ++level) {
        if (level == 12) continue;
        // More than the opening bracket means a record has been written already. Testing the
        // length and not the level number keeps the commas right when a level is skipped.
        if (json.size() > 1) json += ",";
        json +=
            R"({"Level": )" + std::to_string(level) +
            R"(, "Time": 60, "One_Star": 10, "Two_Star": 20, "Three_Star": 30, "Bomb_Num": 2, "Speed": 0.02})";
    }
    return json + "]";
}

// The picture a button shows at rest tells whether its level is open or shut, and imageOf compares
// against these two paths.
constexpr const char* kOpen = "LevelSelect/ToPlaySelect.png";
constexpr const char* kShut = "LevelSelect/WaitPlaySelect.png";
// The button pictures are made this size, so the middle of a button in its own coordinates is (60,
// 60).
constexpr int kButtonSize = 120;

class LevelSelectTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        store()->close();  // an empty store in memory
        // Both singletons outlive a test. Without these resets the progress and the tasks of an
        // earlier test would carry over.
        PlayerData::ResetInstance();
        CLevelTask::ResetInstance();
        image("LevelSelect/LevelSelect.png", 960, 640);
        image("LevelSelect/SelectRect.png", 720, 440);
        image("LevelSelect/GoNext.png", 90, 110);
        for (const char* name : {"LevelSelect/ToPlay.png", "LevelSelect/ToPlaySelect.png",
                                 "LevelSelect/WaitPlay.png", "LevelSelect/WaitPlaySelect.png"})
            image(name, kButtonSize, kButtonSize);
        for (int i = 1; i <= 3; ++i)
            image("LevelSelect/Star_" + std::to_string(i) + ".png", 30, 30);
        image("fonts/GameScore.png", 170, 29);
        std::filesystem::create_directories(m_resources.path() + "/Date");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when the next line reads it.
        std::ofstream(m_resources.path() + "/Date/Task.json") << Tasks();
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
    }
    void TearDown() override {
        ScreensTest::TearDown();
        // Progress written by this test must not reach the next one.
        store()->close();
    }
    static eng::SettingsStore* store() { return eng::SettingsStore::getInstance(); }

    // The level select as a player would find it with this progress in the store.
    CLevelSelect* show(const Pairs& stored) {
        // The progress has to be in the store before init() reads it, and the scene is created
        // last, since it draws its locks and stars from PlayerData. An empty list stands for a
        // player who has stored nothing.
        for (const auto& [key, value] : stored) store()->setIntegerForKey(key, value);
        PlayerData::getInstance()->init();
        CLevelSelect* scene = CLevelSelect::CreateLevelSelect();
        EXPECT_NE(scene, nullptr);
        run(scene);
        return scene;
    }
    // The level button carrying `level`, found in the page view.
    static eng::ui::Button* buttonOf(CLevelSelect* scene, int level) {
        // The search goes through the whole tree under the page view, so it finds buttons on
        // either page, whichever one is in sight. The tag of a button is its level number.
        std::vector<eng::ui::Button*> found;
        collect(scene->getPages(), found);
        for (eng::ui::Button* button : found)
            if (button->getTag() == level) return button;
        // ADD_FAILURE records the failure but does not leave the function, hence the null result
        // after it.
        ADD_FAILURE() << "no button for level " << level;
        return nullptr;
    }
    // Walks the tree depth first, a node before its children. A null node adds nothing, so a scene
    // without pages ends in the failure message of buttonOf.
    static void collect(eng::Node* node, std::vector<eng::ui::Button*>& out) {
        if (!node) return;
        if (auto* button = dynamic_cast<eng::ui::Button*>(node)) out.push_back(button);
        for (eng::Node* child : node->getChildren()) collect(child, out);
    }
    // The path of the texture stands for the picture. A button without a sprite or a texture gives
    // an empty string, which equals neither kOpen nor kShut.
    static std::string imageOf(eng::ui::Button* button) {
        auto* sprite = dynamic_cast<eng::Sprite*>(button->getNormalImage());
        return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
    }
    // The star pictures on a button, in the order they were put there.
    static std::vector<std::string> starsOn(eng::ui::Button* button) {
        // The pictures are looked up by number, so the list comes out sorted by number. A picture
        // put on twice is listed twice: two copies of picture 1 give "1", "1" and fail a
        // comparison with "1", "2".
        std::vector<std::string> out;
        for (int i = 1; i <= 3; ++i)
            for (eng::Sprite* star :
                 spritesOf(button, "LevelSelect/Star_" + std::to_string(i) + ".png")) {
                (void)star;
                out.push_back(std::to_string(i));
            }
        return out;
    }
    static std::string numberOn(eng::ui::Button* button) {
        // Takes the first atlas label among the direct children. With none, the empty string fails
        // the comparison with the level number.
        for (eng::Node* child : button->getChildren())
            if (auto* label = dynamic_cast<eng::LabelAtlas*>(child)) return label->getString();
        return "";
    }
    // Counts the direct children of the scene that are of this type or derived from it. Each match
    // adds 1, as true converts to 1, and layers nested deeper are not counted.
    template <class Layer>
    static size_t layersOf(eng::Node* scene) {
        size_t n = 0;
        for (eng::Node* child : scene->getChildren()) n += dynamic_cast<Layer*>(child) != nullptr;
        return n;
    }
    std::string sceneAfterTransition() {
        // Long enough for the fade to end. Until then the running scene is the transition itself,
        // and its description would be returned.
        frame(70);
        eng::Scene* running = m_director->getRunningScene();
        return running ? running->getDescription() : "";
    }
};

// --- Numbering ---

TEST(LevelNumbering, PagesOfEightNumberedRowByRow) {
    std::set<int> seen;
    for (int p = 0; p < CLevelSelect::kPages; ++p)
        for (int r = 0; r < CLevelSelect::kRows; ++r)
            for (int j = 0; j < CLevelSelect::kColumns; ++j) {
                // The arguments are page, column, row, while the loops run page, row, column.
                // Swapping the last two would number the buttons column by column.
                const int level = CLevelSelect::LevelAt(p, j, r);
                // The last place of page 1, row 1, column 3, gives 8 + 4 + 3 + 1 = 16.
                EXPECT_EQ(level, 8 * p + 4 * r + j + 1) << p << " " << j << " " << r;
                seen.insert(level);
            }
    // Sixteen different whole numbers with 1 as the smallest and 16 as the largest leave no gap,
    // so no level is missing and none stands twice.
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 16);
    EXPECT_EQ(CLevelSelect::LevelAt(1, 0, 0), 9) << "page 1 starts with 9 on top";
    EXPECT_EQ(CLevelSelect::LevelAt(1, 0, 1), 13);
}

// --- Locks, stars and numbers ---

struct ProgressCase {
    const char* name;
    Pairs stored;
    std::set<int> open;                          // every other level looks shut
    std::vector<std::pair<int, int>> starCount;  // level, stars shown; unlisted levels show none
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSelectProgress : public LevelSelectTest,
                            public ::testing::WithParamInterface<ProgressCase> {};

// Goes through all sixteen levels, so the test also fails when a level that should be shut looks
// open, or shows stars it has not earned.
TEST_P(LevelSelectProgress, ButtonsShowTheirLockStarsAndNumber) {
    const ProgressCase& c = GetParam();
    CLevelSelect* scene = show(c.stored);
    for (int level = 1; level <= 16; ++level) {
        eng::ui::Button* button = buttonOf(scene, level);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(imageOf(button), c.open.count(level) ? kOpen : kShut) << "level " << level;
        EXPECT_EQ(numberOn(button), std::to_string(level));
        // Levels that the case does not list keep 0 and must show no star at all.
        int stars = 0;
        for (const auto& [l, n] : c.starCount)
            if (l == level) stars = n;
        std::vector<std::string> expected;
        // A level with n stars shows pictures 1 to n, each once. Two stars give "1", "2", not the
        // second picture alone.
        for (int i = 1; i <= stars; ++i) expected.push_back(std::to_string(i));
        EXPECT_EQ(starsOn(button), expected) << "level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Progress, LevelSelectProgress,
    ::testing::Values(
        ProgressCase{"freshInstall", {}, {1}, {}},
        ProgressCase{
            "passLevel9",
            {{"Pass_Level", 9}, {"LevelStar_1", 3}, {"LevelStar_2", 2}, {"LevelStar_3", 1}},
            {1, 2, 3, 4, 5, 6, 7, 8, 9},
            {{1, 3}, {2, 2}, {3, 1}}},
        // Level 12 has no task: shut although the pass level is above it. A shut level still
        // shows its stars.
        ProgressCase{"noTaskRecord",
                     {{"Pass_Level", 16}, {"LevelStar_12", 2}},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16},
                     {{12, 2}}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

// Positions are in the button's own coordinates. With the middle at 60, the stars belong at (30,
// 25), (60, 25) and (90, 25), and the number at (50, 50).
TEST_F(LevelSelectTest, StarsAndNumberStandOnTheButtonFace) {
    CLevelSelect* scene = show({{"Pass_Level", 2}, {"LevelStar_1", 3}});
    eng::ui::Button* button = buttonOf(scene, 1);
    ASSERT_NE(button, nullptr);
    const float c = kButtonSize / 2.f;
    const float dx[3] = {-30.f, 0.f, 30.f};
    for (int i = 1; i <= 3; ++i) {
        const auto stars = spritesOf(button, "LevelSelect/Star_" + std::to_string(i) + ".png");
        // Exactly one of each picture, checked with ASSERT because the next lines read stars[0].
        ASSERT_EQ(stars.size(), 1u);
        EXPECT_TRUE(Near(stars[0]->getPosition(), {c + dx[i - 1], c - 35.f})) << i;
        EXPECT_GT(stars[0]->getLocalZOrder(), 2) << "over the number";
    }
    for (eng::Node* child : button->getChildren()) {
        if (dynamic_cast<eng::LabelAtlas*>(child)) {
            EXPECT_TRUE(Near(child->getPosition(), {c - 10.f, c - 10.f}));
        }
    }
}

// --- Layout ---

struct LayoutCase {
    const char* name;
    eng::Size window;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSelectLayout : public LevelSelectTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // The layout is checked at two widths because positions that follow the window and positions
    // that are fixed look alike at a single one.
    eng::Size windowSize() const override { return GetParam().window; }
};

TEST_P(LevelSelectLayout, ColumnsStepBySeventhsAndRowsHangFromTheTop) {
    CLevelSelect* scene = show({{"Pass_Level", 16}});
    const eng::Size win = m_director->getWinSize();
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 4; ++j) {
            // Carries the lower edge of the top button to the button below it in the same column,
            // so row 0 must be visited before row 1.
            float topRowBottom = 0.f;
            for (int r = 0; r < 2; ++r) {
                eng::ui::Button* button = buttonOf(scene, CLevelSelect::LevelAt(p, j, r));
                ASSERT_NE(button, nullptr);
                // In page space: the pages lie one view width apart.
                const eng::Vec2 lowLeft = button->convertToWorldSpace({0.f, 0.f});
                // With page 0 in view, page p lies p window widths to the right. Taking that off
                // lets both pages be held to the same numbers.
                const float left = lowLeft.x - p * win.width;
                const eng::Vec2 upRight = button->convertToWorldSpace(
                    {button->getContentSize().width, button->getContentSize().height});
                const float top = upRight.y;
                // The grid is centred on the page: the last column ends as far from the right
                // edge as the first one starts from the left.
                if (j == 3) {
                    EXPECT_NEAR(upRight.x - p * win.width,
                                win.width - CLevelSelect::ButtonLeftEdge(0, win.width), 1e-2f);
                }
                EXPECT_NEAR(left, (j + 1) * win.width / 7.f + win.width / 9.f, 1e-3f)
                    << p << " " << j << " " << r;
                EXPECT_NEAR(left, CLevelSelect::ButtonLeftEdge(j, win.width), 1e-3f);
                // The top row hangs from a height that follows the window: 0.8 * 640 - 70 = 442,
                // or 506 in a window 720 high. The second row is measured from the lower edge of
                // the button above it, 70 points down.
                if (r == 0)
                    EXPECT_NEAR(top, 0.8f * win.height - 70.f, 1e-3f) << j;
                else
                    EXPECT_NEAR(top, topRowBottom - 70.f, 1e-3f) << j;
                topRowBottom = lowLeft.y;
            }
        }
    // The corner buttons lie above the pages, the pages above the background.
    eng::ui::PageView* pages = scene->getPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(pages->getParent(), nullptr);
    // The order is read from the parent, because the page view is not placed on the scene directly
    // but inside another node.
    EXPECT_EQ(pages->getParent()->getLocalZOrder(), 3);
    EXPECT_TRUE(
        Near(item(scene, "GameMenu/GameExit.png")->getPosition(), {46.f, win.height - 46.f}));
    EXPECT_TRUE(Near(item(scene, "GameMenu/Settle.png")->getPosition(),
                     {win.width - 46.f, win.height - 46.f}));
}

INSTANTIATE_TEST_SUITE_P(Windows, LevelSelectLayout,
                         ::testing::Values(LayoutCase{"design", {960.f, 640.f}},
                                           LayoutCase{"wide", {1280.f, 720.f}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return info.param.name;
                         });

// --- Taps on the level buttons ---

struct ShutCase {
    const char* name;
    int passLevel;
    int level;
    // The test turns to this page first, so it must agree with the numbering: level 12 is page 1,
    // row 0, column 3, as 8 + 0 + 3 + 1 = 12.
    int page;  // the page the level lies on
};

void PrintTo(const ShutCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSelectShut : public LevelSelectTest, public ::testing::WithParamInterface<ShutCase> {};

TEST_P(LevelSelectShut, FlashesTheEndHintForHalfASecondWithoutAClickAndStays) {
    const ShutCase& c = GetParam();
    CLevelSelect* scene = show({{"Pass_Level", c.passLevel}});
    // A button on the other page lies outside the window, where no tap would reach it.
    scene->getPages()->setCurrentPageIndex(c.page);
    frame();
    // A value that is no level, so that a shut button writing its own number would be noticed at
    // the end.
    g_iLevel = -1;
    // Read after the page has been turned, since turning moves the buttons in world space.
    const eng::Vec2 at = centreOf(buttonOf(scene, c.level));
    tap(at.x, at.y);
    frame();
    EXPECT_EQ(layersOf<GameHint>(scene), 1u);
    EXPECT_FALSE(clicked());
    // The wait is worked out from the hint's own constant, seconds turned into frames at 60 a
    // second, with two frames to spare for rounding and for the removal.
    frame(int(GameHint::kEndHintTime * 60.f) + 2);
    EXPECT_EQ(layersOf<GameHint>(scene), 0u) << "the hint removed itself";
    EXPECT_EQ(g_iLevel, -1);
    EXPECT_EQ(m_director->getRunningScene(), scene);
}

// The two reasons for a shut level, each by itself: level 3 has a task but lies above pass level
// 2, and level 12 is within pass level 16 but has no task.
INSTANTIATE_TEST_SUITE_P(
    Taps, LevelSelectShut,
    ::testing::Values(ShutCase{"aboveThePassLevel", 2, 3, 0},
                      // Open by the pass level alone: the table has no task for 12.
                      ShutCase{"withoutATaskRecord", 16, 12, 1}),
    [](const ::testing::TestParamInfo<ShutCase>& info) { return info.param.name; });

TEST_F(LevelSelectTest, AnOpenLevelClicksAndFadesToItsGame) {
    CLevelSelect* scene = show({{"Pass_Level", 2}});
    const eng::Vec2 at = centreOf(buttonOf(scene, 2));
    tap(at.x, at.y);
    frame();
    EXPECT_TRUE(clicked());
    EXPECT_EQ(g_iLevel, 2);
    EXPECT_EQ(layersOf<GameHint>(scene), 0u);
    // During the fade the director runs the transition, not yet the play scene, so the game layer
    // can only be looked for after the frames below.
    EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "TransitionFade");
    frame(70);
    eng::Scene* running = m_director->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(layersOf<CGameMain>(running), 1u) << "the play scene runs";
}

// Level 1 is open here, so nothing but the place of the release can keep it from starting.
TEST_F(LevelSelectTest, ATapReleasedOffTheButtonOpensNothing) {
    CLevelSelect* scene = show({{"Pass_Level", 2}});
    const eng::Vec2 at = centreOf(buttonOf(scene, 1));
    down(at.x, at.y);
    move(at.x, at.y + 5.f);  // small enough to stay with the button, not the page view
    // The release is 200 points above the middle of the button, well off its face.
    up(at.x, at.y + 200.f);
    frame();
    EXPECT_FALSE(clicked());
    // This test does not set g_iLevel itself. It relies on the level being -1 when the test
    // begins.
    EXPECT_EQ(g_iLevel, -1);
    EXPECT_EQ(m_director->getRunningScene(), scene);
}

// --- Pages ---

struct DragCase {
    const char* name;
    int startPage;
    // Negative is to the left, which brings in the next page; positive is to the right, towards
    // the page before.
    float dx;  // points the finger moves sideways
    int pageAfter;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelSelectDrag : public LevelSelectTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(LevelSelectDrag, TurnsFromThirtyPointsAndSpringsBackBelow) {
    const DragCase& c = GetParam();
    CLevelSelect* scene = show({});
    eng::ui::PageView* pages = scene->getPages();
    ASSERT_NE(pages, nullptr);
    pages->setCurrentPageIndex(c.startPage);
    frame();
    // On an open part of the page: the row of nothing below the buttons.
    const eng::Size win = m_director->getWinSize();
    const float x = win.width / 2.f, y = 30.f;
    down(x, y);
    // The finger travels in four equal moves, as a real drag does: for -30 it stands at -7.5, -15,
    // -22.5 and -30 points from its start.
    for (int step = 1; step <= 4; ++step) move(x + c.dx * step / 4.f, y);
    up(x + c.dx, y);
    // Waits out the page's scroll plus two frames, so that the position below is read at rest and
    // not on the way.
    frame(int(eng::ui::PageView::kScrollDuration * 60.f) + 2);
    EXPECT_EQ(pages->getCurrentPageIndex(), c.pageAfter);
    // The container moves against the page number: 0 for the first page, one window width to the
    // left for the second. This also catches a page that has the right index but stopped halfway.
    EXPECT_NEAR(pages->getInnerContainer()->getPositionX(), -c.pageAfter * win.width, 1e-3f)
        << "at rest on its page";
}

// The cases at 30 points show that the threshold itself already turns the page, in both
// directions, while 20 is too little. On the first page even 200 points to the right spring back,
// since no page comes before it.
INSTANTIATE_TEST_SUITE_P(Drags, LevelSelectDrag,
                         ::testing::Values(DragCase{"twentyLeftSpringsBack", 0, -20.f, 0},
                                           DragCase{"thirtyLeftTurns", 0, -30.f, 1},
                                           DragCase{"thirtyRightTurnsBack", 1, 30.f, 0},
                                           DragCase{"twentyRightSpringsBack", 1, 20.f, 1},
                                           DragCase{"pastTheFirstPageSpringsBack", 0, 200.f, 0}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             return info.param.name;
                         });

TEST_F(LevelSelectTest, TheArrowsTurnThePagesSilentlyAndBlink) {
    CLevelSelect* scene = show({});
    eng::ui::PageView* pages = scene->getPages();
    std::vector<eng::MenuItemSprite*> arrows;
    itemsShowing(scene, "LevelSelect/GoNext.png", arrows);
    ASSERT_EQ(arrows.size(), 2u);
    // Both arrows use the same picture, so only the tag tells them apart: 50 is forward, 55 is
    // back. The order in which they are found is not relied on.
    eng::MenuItemSprite* forward = arrows[0]->getTag() == 50 ? arrows[0] : arrows[1];
    eng::MenuItemSprite* backward = forward == arrows[0] ? arrows[1] : arrows[0];
    EXPECT_EQ(backward->getTag(), 55);
    auto* forwardImage = dynamic_cast<eng::Sprite*>(forward->getNormalImage());
    auto* backwardImage = dynamic_cast<eng::Sprite*>(backward->getNormalImage());
    // Both pictures are read right after this, so a missing one has to end the test here.
    ASSERT_TRUE(forwardImage && backwardImage);
    EXPECT_FALSE(forwardImage->isFlippedX());
    EXPECT_TRUE(backwardImage->isFlippedX()) << "the arrow back is mirrored";

    // Half a blink: the arrow has faded part of the way out.
    frame(30);
    EXPECT_LT(forward->getOpacity(), 200);
    EXPECT_GT(forward->getOpacity(), 50);
    // 120 frames since the start in all. The arrow must be bright again, so it blinks and does not
    // merely fade away.
    frame(90);
    EXPECT_GT(forward->getOpacity(), 200) << "and back in";

    const eng::Vec2 at = centreOf(forward);
    tap(at.x, at.y);
    frame(int(eng::ui::PageView::kScrollDuration * 60.f) + 2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_FALSE(clicked());
    // The way back starts from page 1, where the tap before has led, so the two halves of this
    // test cannot change places.
    const eng::Vec2 back = centreOf(backward);
    tap(back.x, back.y);
    frame(int(eng::ui::PageView::kScrollDuration * 60.f) + 2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_FALSE(clicked());
}

// --- Corner buttons ---

TEST_F(LevelSelectTest, BackClicksAndFadesToTheModeSelect) {
    CLevelSelect* scene = show({});
    press(scene, "GameMenu/GameExit.png");
    EXPECT_TRUE(clicked());
    // The fade has begun as soon as the button is pressed; the name of the new scene can be read
    // only once it is over.
    EXPECT_STREQ(m_director->getRunningScene()->getDescription(), "TransitionFade");
    EXPECT_EQ(sceneAfterTransition(), "CGameSelect");
}

TEST_F(LevelSelectTest, EscapeClosesTheSoundPanelFirstAndThenGoesBack) {
    CLevelSelect* scene = show({});
    press(scene, "GameMenu/Settle.png");
    ASSERT_EQ(layersOf<MusicSetting>(scene), 1u);
    // True means that a close button was there to press. With the sound panel open, the topmost
    // one belongs to the panel and not to the screen below.
    ASSERT_TRUE(eng::Pressables::pressTopmostCloseButton());
    // Gives the panel time to leave. The second press must come after that, or it could meet the
    // panel again.
    frame(30);
    EXPECT_EQ(layersOf<MusicSetting>(scene), 0u);
    EXPECT_EQ(m_director->getRunningScene(), scene);
    // With the panel gone, the same call now reaches the way back of the level select itself.
    ASSERT_TRUE(eng::Pressables::pressTopmostCloseButton());
    EXPECT_EQ(sceneAfterTransition(), "CGameSelect");
}

TEST_F(LevelSelectTest, SettingsClickAndOpenTheSoundPanelOverTheScreen) {
    CLevelSelect* scene = show({});
    press(scene, "GameMenu/Settle.png");
    EXPECT_TRUE(clicked());
    EXPECT_EQ(layersOf<MusicSetting>(scene), 1u);
    for (eng::Node* child : scene->getChildren()) {
        if (dynamic_cast<MusicSetting*>(child)) {
            // Order 10 lies over the node that holds the pages, which stands at 3.
            EXPECT_EQ(child->getLocalZOrder(), 10);
        }
    }
    // The panel is a layer on this scene and not a scene of its own, so the level select goes on
    // running beneath it.
    EXPECT_EQ(m_director->getRunningScene(), scene);
}

}  // namespace
