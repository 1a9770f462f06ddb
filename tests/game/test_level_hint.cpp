// The level hint: the start hint holds a level game behind its picture until it is tapped,
// posting "LevelHint" once when shown and once when tapped, and shows the level's star scores on
// a picture that every window shape shows whole; the end hint says why a level cannot be opened,
// long enough to be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalState.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/scene.h"
#include "engine/services/settings_store.h"
#include "levels/CLevelTask.h"
#include "levels/GameHint.h"
#include "records/PlayerData.h"
#include "screens/ThisTouch.h"
#include "screens_test_fixture.h"

namespace {

using game_test::Near;
using screens_test::ScreensTest;

// A wide window: the picture's scale W / 960 differs from 1.
class LevelHintTest : public ScreensTest {
protected:
    // EndHintTest keeps this window, while StartHintTargets replaces it with the window of each
    // case.
    eng::Size windowSize() const override { return {1280.f, 720.f}; }
    void SetUp() override {
        ScreensTest::SetUp();
        // The address of m_hintPosts is the key this observer is registered under, and TearDown
        // removes it by the same key. The lambda captures the fixture, so it must be gone before
        // the fixture is destroyed: the notification centre is a singleton and outlives the test.
        eng::NotificationCenter::getInstance()->addObserver(&m_hintPosts, "LevelHint",
                                                            [this](eng::Ref*) { ++m_hintPosts; });
        m_scene = eng::Scene::create();
        run(m_scene);
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeAllObservers(&m_hintPosts);
        ScreensTest::TearDown();
    }

    int m_hintPosts = 0;
    eng::Scene* m_scene = nullptr;
};

// The same point is tapped before and after the picture. The first tap must do nothing and the
// last must press the button, so it is the hint that blocked the first one and not a button out of
// reach.
TEST_F(LevelHintTest, StartHintHoldsTheGameUntilItsPictureIsTapped) {
    int pressedBeneath = 0;
    eng::MenuItemSprite* beneath = ThisTouch::getInstance()->createFrameMenu(
        "GameMenu/Settle.png", "GameMenu/Settle.png", 1.2f);
    beneath->setCallback([&pressedBeneath](eng::Ref*) { ++pressedBeneath; });
    beneath->setPosition(10.f, 10.f);  // beside the picture
    // Order 5 puts the button under the hint, which is added at 8.
    m_scene->addChild(eng::Menu::create(beneath, nullptr), 5);

    g_iLevel = 7;
    g_nPause = true;
    // This reference keeps the hint alive once the tap has taken it off the scene, so its parent
    // and its children can still be read at the end.
    eng::RefPtr<GameHint> hint = GameHint::create();
    hint->BeginHint(g_iLevel);
    m_scene->addChild(hint.get(), 8);
    EXPECT_EQ(m_hintPosts, 1);

    const eng::Size visible = m_director->getVisibleSize();
    eng::MenuItemSprite* picture = item(hint.get(), "GameMain/Hint.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Near(picture->getPosition(), {visible.width / 2.f, visible.height / 2.f}));
    ASSERT_NE(picture->getSelectedImage(), nullptr);
    EXPECT_FLOAT_EQ(picture->getSelectedImage()->getScale(), 1.f) << "it does not shrink";

    tap(10.f, 10.f);
    // Half a second of frames, so that a reaction that comes late would show as well.
    frame(30);
    EXPECT_EQ(pressedBeneath, 0);
    EXPECT_TRUE(g_nPause);
    EXPECT_EQ(hint->getParent(), m_scene);

    press(hint.get(), "GameMain/Hint.png");
    EXPECT_EQ(m_hintPosts, 2);
    EXPECT_FALSE(g_nPause);
    EXPECT_TRUE(clicked());
    EXPECT_EQ(hint->getParent(), nullptr);
    EXPECT_EQ(hint->getChildrenCount(), 0u);
    tap(10.f, 10.f);
    frame();
    EXPECT_EQ(pressedBeneath, 1);
}

// --- The level's targets on the start hint ---

// Level 7 has its thresholds out of order: the labels say what the table says, star by star.
const char* const kTasks = R"([
  {"Level": 7, "Time": 60, "One_Star": 40, "Two_Star": 130, "Three_Star": 95, "Bomb_Num": 2, "Speed": 0.02},
  {"Level": 16, "Time": 60, "One_Star": 50, "Two_Star": 150, "Three_Star": 250, "Bomb_Num": 2, "Speed": 0.02}
])";

struct TargetCase {
    const char* name;
    eng::Size window;
    int level;
    // The scores stand in the order of the star labels. An empty list goes with a null rule.
    std::vector<std::string> starScores;  // empty: the level has no task record
    const char* rule;                     // the line on the next level, or null
};

// GoogleTest calls this to print the parameter, so a failure shows the name of the case and not
// the bytes of the struct.
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class StartHintTargets : public LevelHintTest, public ::testing::WithParamInterface<TargetCase> {
protected:
    eng::Size windowSize() const override { return GetParam().window; }
    void SetUp() override {
        LevelHintTest::SetUp();
        // The game's font, so that the labels have their real sizes.
        std::filesystem::create_directories(m_resources.path() + "/fonts");
        // Without overwrite_existing the copy would fail if the font were already there.
        std::filesystem::copy_file(std::string(PELMORA_TEST_RESOURCES) + "/fonts/Marker Felt.ttf",
                                   m_resources.path() + "/fonts/Marker Felt.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        // The task table is a singleton. Starting it afresh leaves only the records of kTasks, so
        // level 9 has none, as the case noTaskRecord needs.
        CLevelTask::ResetInstance();
        std::filesystem::create_directories(m_resources.path() + "/Date");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadFile opens it.
        std::ofstream(m_resources.path() + "/Date/Task.json") << kTasks;
        CLevelTask::getInstance()->ReadFile("Date/Task.json");
    }
    // Two opposite corners of the content box are converted to world space, so the scales of the
    // node and its parents are counted in. A box 300 wide under a scale of 1.5 comes out 450 wide.
    // This fits nodes that are neither rotated nor mirrored.
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        const eng::Vec2 low = node->convertToWorldSpace({0.f, 0.f});
        const eng::Vec2 high = node->convertToWorldSpace({size.width, size.height});
        return {low, eng::Size(high.x - low.x, high.y - low.y)};
    }
    // Both boxes lie along the axes, so two opposite corners within the outer box mean that the
    // whole inner box is.
    static bool inside(const eng::Rect& outer, const eng::Rect& inner) {
        return outer.containsPoint(inner.origin) &&
               outer.containsPoint({inner.getMaxX(), inner.getMaxY()});
    }
};

TEST_P(StartHintTargets, TheWholePictureShowsTheLevelsStarScoresAndWhatOpensTheNext) {
    const TargetCase& c = GetParam();
    eng::RefPtr<GameHint> hint = GameHint::create();
    hint->BeginHint(c.level);
    m_scene->addChild(hint.get(), 8);

    const eng::Size visible = m_director->getVisibleSize();
    const eng::Rect window{0.f, 0.f, visible.width, visible.height};
    eng::MenuItemSprite* picture = item(hint.get(), "GameMain/Hint.png");
    ASSERT_NE(picture, nullptr);
    const eng::Rect card = worldBox(picture);
    EXPECT_TRUE(inside(window, card)) << "the picture is shown whole";

    std::vector<std::string> shown;
    // A missing label is skipped and shortens the list. Level 9 thus ends with an empty list,
    // equal to its empty starScores, and one label lost at level 7 makes the comparison below
    // fail.
    for (int i = 0; i < 3; ++i)
        if (auto* label =
                dynamic_cast<eng::LabelTTF*>(hint->getChildByTag(GameHint::kStarScoreTag + i))) {
            shown.push_back(label->getString());
            // A label without width would shrink to a line and could pass the check against the
            // card while showing nothing.
            EXPECT_GT(label->getContentSize().width, 0.f);
            EXPECT_TRUE(inside(card, worldBox(label))) << label->getString();
        }
    EXPECT_EQ(shown, c.starScores);
    auto* rule = dynamic_cast<eng::LabelTTF*>(hint->getChildByTag(GameHint::kRuleTag));
    // Only the presence is compared here. Once it agrees, a rule label that was found means c.rule
    // is not null, so the block below may read it.
    ASSERT_EQ(rule != nullptr, c.rule != nullptr);
    if (rule) {
        EXPECT_EQ(rule->getString(), c.rule);
        EXPECT_TRUE(inside(card, worldBox(rule)));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Levels, StartHintTargets,
    ::testing::Values(
        TargetCase{"phone", {844.f, 390.f}, 7, {"40", "130", "95"}, "Two stars open the next level"},
        TargetCase{"smallest", {640.f, 360.f}, 7, {"40", "130", "95"}, "Two stars open the next level"},
        TargetCase{"tablet", {1024.f, 768.f}, 7, {"40", "130", "95"}, "Two stars open the next level"},
        TargetCase{"lastLevel", {960.f, 640.f}, 16, {"50", "150", "250"},
                   "The last level: score for three stars!"},
        TargetCase{"noTaskRecord", {960.f, 640.f}, 9, {}, nullptr}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });
// clang-format on

// --- End hint ---

class EndHintTest : public LevelHintTest {
protected:
    void TearDown() override {
        LevelHintTest::TearDown();
        eng::SettingsStore::getInstance()->close();
    }
    // The scene owns the hint through addChild. A test that looks at a hint after it has removed
    // itself must hold its own reference.
    GameHint* endHint() {
        GameHint* hint = GameHint::create();
        hint->EndHint();
        m_scene->addChild(hint, 10);
        return hint;
    }
    // The order matters: the level is written to the store first, then a new PlayerData is made
    // and init() reads it. The hint must be created after this call to speak of the new level.
    static void passLevel(int level) {
        eng::SettingsStore::getInstance()->close();
        eng::SettingsStore::getInstance()->setIntegerForKey("Pass_Level", level);
        PlayerData::ResetInstance();
        PlayerData::getInstance()->init();
    }
};

TEST_F(EndHintTest, TellsWhyByThePassLevel) {
    // 15 and 16 are the two sides of the change: up to 15 a next level exists, and at 16 there is
    // none left to open.
    const std::pair<int, const char*> cases[] = {{1, "Get Two_Star To NextLevel!"},
                                                 {15, "Get Two_Star To NextLevel!"},
                                                 {16, "Please wait to update!"}};
    const eng::Size visible = m_director->getVisibleSize();
    for (const auto& [pass, text] : cases) {
        passLevel(pass);
        GameHint* hint = endHint();
        auto* label = dynamic_cast<eng::LabelTTF*>(hint->getChildByTag(GameHint::kEndHintTag));
        ASSERT_NE(label, nullptr) << pass;
        EXPECT_EQ(label->getString(), text) << pass;
        EXPECT_EQ(label->getColor(), (eng::Color3B{255, 0, 0}));
        EXPECT_EQ(label->getFontSize(), 36.f);
        EXPECT_EQ(label->getLocalZOrder(), 10);
        EXPECT_TRUE(
            Near(label->getPosition(), {visible.width / 2.f, visible.height / 2.f - 100.f}));
        hint->removeFromParent();
    }
    EXPECT_EQ(m_hintPosts, 0) << "the end hint is not the start hint";
}

TEST_F(EndHintTest, EachShowsForItsOwnTwoSecondsAndHoldsNothingBack) {
    passLevel(2);
    g_nPause = false;
    // Both hints are held by reference, because each leaves the scene by itself and is looked at
    // afterwards.
    eng::RefPtr<GameHint> first = endHint();
    // The 15 frames set the two hints apart, so that a timer shared between them would show: the
    // first must go while the second stays.
    frame(15);
    eng::RefPtr<GameHint> second = endHint();
    frame(100);  // 115 frames after the first: still there to be read
    EXPECT_EQ(first->getParent(), m_scene);
    frame(10);  // 125 after the first, 110 after the second
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    EXPECT_EQ(second->getParent(), m_scene);
    // Now 122 frames after the second hint appeared, just over two seconds at 60 frames a second.
    frame(12);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_FALSE(g_nPause);
}

}  // namespace
