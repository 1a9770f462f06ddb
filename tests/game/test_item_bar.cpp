// The item bar: the buttons of each mode with their count or add mark, a press that spends one
// and applies the item at once, the countdowns of the four timed buffs (their texts, lengthening,
// their end actions, no countdown while paused), presses after the game has ended or while it is
// paused, and the no-item flag with the refresh that follows a grant.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/audio/audio_engine.h"
#include "engine/render/texture.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "game_test_fixture.h"
#include "items/CEffect.h"
#include "items/CEffectMgr.h"
#include "items/CItemManage.h"
#include "play/CFruitManage.h"
#include "records/PlayerProp.h"
#include "status/CPlayerLife.h"
#include "status/GetPlayTime.h"
#include "test_game_music_files.h"

namespace {

using game_test::GameTest;
using game_test::Near;
using Ids = std::vector<int>;

constexpr int kLevel = 3;    // a level game (no task record is loaded: its clock starts at 60 s)
constexpr float kW = 960.f;  // visible width of the 960 x 640 window

// Item counts are set through the inventory's own operations, whatever they were before.
void SetCount(int item, int n) {
    PlayerProp* props = PlayerProp::getInstance();
    props->addProp(item, n - props->FindPropNum(item));
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What one item button shows.
struct ButtonView {
    eng::MenuItemSprite* button = nullptr;
    eng::LabelAtlas* count = nullptr;
    eng::Sprite* add = nullptr;
};

class ItemBarTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        for (int item = 1; item <= 6; ++item)
            image("GameItem/Item_" + std::to_string(item) + ".png", 100, 80);
        image("GameItem/Add.png", 30, 30);
        image("fonts/PropNum.png", 36 * 11, 46);
        image("fonts/GameScore.png", 17 * 11, 29);
        image("GameItem/IceScene.png", 96, 64);
        image("GameMain/MainBg.png", 96, 64);
        image("Player/PlayerHp/PlayerHp.png", 40, 40);
        sound_test::WriteWav(m_resources.path() + "/GameMusic/Button.ogg", 0.2);
        sound_test::FreshMixer();
        m_music = sound_test::ResetSoundManager();
        PlayerProp::ResetInstance();
        PlayerProp::getInstance()->ReadProp();
        for (int item = 1; item <= 6; ++item) SetCount(item, 0);
    }
    void TearDown() override {
        GameTest::TearDown();
        eng::AudioEngine::end();
    }

    // A fresh bar of the mode of `level` in a running scene, play running.
    void build(int level) {
        g_iLevel = level;
        newGame();
        m_bar = CItemManage::getInstance();
        ASSERT_NE(m_bar, nullptr);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(CEffectMgr::getInstance(), 2);
        scene->addChild(m_bar, 5);
        run(scene);
        g_nPause = false;
        sound_test::Advance(60);  // let anything sounding end
    }

    // Item number -> its button, count label and add mark.
    std::map<int, ButtonView> buttons() const {
        std::map<int, ButtonView> out;
        for (eng::Node* child : m_bar->getChildren()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            if (!menu) continue;
            EXPECT_EQ(menu->getLocalZOrder(), 1);
            for (eng::Node* item : menu->getChildren()) {
                ButtonView view;
                view.button = dynamic_cast<eng::MenuItemSprite*>(item);
                if (!view.button) continue;
                for (eng::Node* part : view.button->getChildren()) {
                    if (auto* label = dynamic_cast<eng::LabelAtlas*>(part)) view.count = label;
                    auto* sprite = dynamic_cast<eng::Sprite*>(part);
                    if (sprite && sprite->getTexture() &&
                        EndsWith(sprite->getTexture()->getPath(), "GameItem/Add.png"))
                        view.add = sprite;
                }
                out[view.button->getTag()] = view;
            }
        }
        return out;
    }
    // Item numbers in the order their menus were added.
    std::vector<int> itemOrder() const {
        std::vector<int> out;
        for (eng::Node* child : m_bar->getChildren())
            if (auto* menu = dynamic_cast<eng::Menu*>(child))
                for (eng::Node* item : menu->getChildren()) out.push_back(item->getTag());
        return out;
    }
    // "n" when the count shows, "+" when the add mark shows, "?" for anything else.
    std::string shown(int item) const {
        const ButtonView view = buttons().at(item);
        const bool count = view.count && view.count->isVisible();
        const bool add = view.add && view.add->isVisible();
        if (count && !add) return view.count->getString();
        if (add && !count) return "+";
        return "?";
    }
    // The countdown labels on the bar, by the item button they stand beside.
    std::string countdown(int item) const {
        const eng::Vec2 at = CItemManage::ItemPos(item) - eng::Vec2(35.f, 55.f);
        for (eng::Node* child : m_bar->getChildren()) {
            auto* label = dynamic_cast<eng::LabelAtlas*>(child);
            if (label && Near(label->getPosition(), at)) {
                EXPECT_EQ(label->getLocalZOrder(), 3);
                return label->getString();
            }
        }
        return "";
    }
    int overlays() const {
        int n = 0;
        for (eng::Node* child : CEffectMgr::getInstance()->getChildren())
            if (dynamic_cast<CEffect*>(child) && child->getTag() == kEffectFrost) ++n;
        return n;
    }
    void press(int item) {
        const eng::Vec2 at = CItemManage::ItemPos(item);
        tap(at.x, at.y);
    }
    // Frames of play for `seconds` of game time.
    void play(float seconds) { frame(int(seconds * 60.f + 0.5f)); }
    // n frames of one second each: every running countdown ticks once per frame.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) m_bar->update(1.f);
    }
    // Whether the clock counts: one count run by hand, then put back.
    bool clockCounts() const {
        GetPlayTime* clock = GetPlayTime::getInstance();
        const float before = clock->getTimeLeft();
        clock->CountDown();
        const bool counted = clock->getTimeLeft() != before;
        clock->AddGameTime(before - clock->getTimeLeft());
        return counted;
    }

    CItemManage* m_bar = nullptr;
    CGameMusic* m_music = nullptr;
};

TEST_F(ItemBarTest, EachModeShowsItsItemsWithTheirCountOrAnAddMark) {
    const int counts[] = {0, 2, 0, 5, 0, 12, 0};  // by item number
    struct Case {
        int level;
        std::vector<int> items;  // in the order they are built
    } const cases[] = {{0, {2, 3, 4, 1}}, {kLevel, {2, 3, 4, 5, 6}}};
    const std::map<int, eng::Vec2> places = {{1, {80, 250}},      {2, {kW - 80, 100}},
                                             {3, {kW - 80, 250}}, {4, {kW - 80, 400}},
                                             {5, {80, 250}},      {6, {80, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        for (int item = 1; item <= 6; ++item) SetCount(item, counts[item]);
        g_iCurTime = 2;
        build(c.level);
        EXPECT_EQ(g_iCurTime, 1) << "a new bar ends a double score";
        EXPECT_EQ(itemOrder(), c.items);
        const std::map<int, ButtonView> all = buttons();
        for (int item : c.items) {
            SCOPED_TRACE(testing::Message() << "item " << item);
            const ButtonView& view = all.at(item);
            EXPECT_TRUE(Near(view.button->getPosition(), places.at(item)));
            ASSERT_NE(view.count, nullptr);
            ASSERT_NE(view.add, nullptr);
            // The button is 100 x 80: the count's corner at (60, 50), the mark's centre at (65,
            // 55).
            EXPECT_TRUE(Near(view.count->getPosition(), {60, 50}));
            EXPECT_TRUE(Near(view.add->getPosition(), {65, 55}));
            EXPECT_EQ(view.count->getLocalZOrder(), 2);
            EXPECT_EQ(view.add->getLocalZOrder(), 2);
            EXPECT_EQ(view.count->getContentSize().height, 46.f);
            EXPECT_EQ(shown(item), counts[item] ? std::to_string(counts[item]) : "+");
        }
    }
}

TEST_F(ItemBarTest, APressClicksSpendsOneAndAppliesTheItemAtOnce) {
    struct Case {
        int item;
        int level;
        const char* countdown;  // "" for the items without one
        std::function<void()> check;
    };
    const Case cases[] = {
        {1, 0, "",
         [] {
             EXPECT_EQ(CPlayerLife::getInstance()->getCurHp(), 1) << "one of two misses forgiven";
         }},
        {2, 0, "0:15", [] { EXPECT_EQ(g_iCurTime, 2); }},
        {3, kLevel, "0:15",
         [this] {
             EXPECT_FLOAT_EQ(CFruitManage::getInstance()->getCurInterval(), 0.06f);
             EXPECT_FALSE(clockCounts());
             EXPECT_EQ(overlays(), 1);
         }},
        {4, 0, "0:15", [] { EXPECT_TRUE(CFruitManage::getInstance()->getBombBounce()); }},
        {5, kLevel, "0:10", [] { EXPECT_TRUE(CFruitManage::getInstance()->getMoreFruit()); }},
        {6, kLevel, "", [] { EXPECT_FLOAT_EQ(GetPlayTime::getInstance()->getTimeLeft(), 75.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item);
        SetCount(c.item, 2);
        build(c.level);
        CPlayerLife::getInstance()->setCurHp(2);
        ASSERT_EQ(shown(c.item), "2");
        press(c.item);
        EXPECT_EQ(m_music->getSoundingEffects(), Ids{kSoundButton});
        EXPECT_EQ(m_bar->getItemTag(), c.item);
        EXPECT_FALSE(m_bar->getNoItem());
        EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(c.item), 1);
        EXPECT_EQ(shown(c.item), "1");
        EXPECT_EQ(countdown(c.item), c.countdown);
        EXPECT_EQ(m_bar->isBuffRunning(c.item), *c.countdown != '\0');
        c.check();

        // The last one spent: the mark takes the number's place at once.
        press(c.item);
        EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(c.item), 0);
        EXPECT_EQ(shown(c.item), "+");
    }
}

TEST_F(ItemBarTest, ARunningBuffIsLengthenedNotDuplicated) {
    SetCount(2, 5);
    SetCount(3, 5);
    build(kLevel);

    // Double score twice: one countdown of 30 whose ticks have blanks around the colon.
    press(2);
    press(2);
    EXPECT_EQ(countdown(2), "0:15") << "the first text waits for the next tick";
    EXPECT_EQ(m_bar->getBuffTime(2), 30);
    seconds(1);
    EXPECT_EQ(countdown(2), "0 : 29");
    seconds(28);
    EXPECT_EQ(countdown(2), "0 : 01");
    EXPECT_EQ(g_iCurTime, 2);
    seconds(1);
    EXPECT_EQ(countdown(2), "") << "gone with its 0:00 in the same tick";
    EXPECT_FALSE(m_bar->isBuffRunning(2));
    EXPECT_EQ(g_iCurTime, 1);

    // Slow fruit pressed again with 3 s left: 18, one overlay, all undone at the end.
    CFruitManage* fruit = CFruitManage::getInstance();
    const float base = fruit->getSpeed();
    press(3);
    seconds(12);
    ASSERT_EQ(countdown(3), "0:03");
    press(3);
    EXPECT_EQ(m_bar->getBuffTime(3), 18);
    EXPECT_EQ(countdown(3), "0:03");
    EXPECT_EQ(overlays(), 1);
    seconds(1);
    EXPECT_EQ(countdown(3), "0:17");
    seconds(17);
    EXPECT_EQ(countdown(3), "");
    EXPECT_EQ(overlays(), 0);
    EXPECT_FLOAT_EQ(fruit->getCurInterval(), base);
    EXPECT_TRUE(clockCounts());
}

TEST_F(ItemBarTest, FourCountdownsRunApartAndEachEndsOnlyItsOwnBuff) {
    for (int item : {2, 3, 4, 5}) SetCount(item, 1);
    build(kLevel);
    CFruitManage* fruit = CFruitManage::getInstance();
    const float base = fruit->getSpeed();
    for (int item : {5, 2, 4, 3}) press(item);  // more fruit 10 s, the others 15 s
    for (int item : {2, 3, 4, 5}) EXPECT_TRUE(m_bar->isBuffRunning(item)) << item;

    seconds(10);  // more fruit has ended, the others have 5 s left
    EXPECT_FALSE(m_bar->isBuffRunning(5));
    EXPECT_FALSE(fruit->getMoreFruit());
    EXPECT_EQ(countdown(2), "0 : 05");
    EXPECT_EQ(countdown(4), "0:05");
    EXPECT_EQ(countdown(3), "0:05");
    EXPECT_EQ(g_iCurTime, 2);
    EXPECT_TRUE(fruit->getBombBounce());
    EXPECT_FLOAT_EQ(fruit->getCurInterval(), 0.06f);
    EXPECT_FALSE(clockCounts());

    seconds(5);
    for (int item : {2, 3, 4}) EXPECT_FALSE(m_bar->isBuffRunning(item)) << item;
    EXPECT_EQ(g_iCurTime, 1);
    EXPECT_FALSE(fruit->getBombBounce());
    EXPECT_FLOAT_EQ(fruit->getCurInterval(), base);
    EXPECT_TRUE(clockCounts());
    EXPECT_EQ(overlays(), 0);
}

TEST_F(ItemBarTest, NoCountdownWhilePausedAndALongFrameIsOneSecond) {
    SetCount(4, 1);
    build(0);
    press(4);
    g_nPause = true;
    play(5.f);
    m_bar->update(3.f);
    EXPECT_EQ(countdown(4), "0:15");
    g_nPause = false;
    m_bar->update(2.5f);
    EXPECT_EQ(countdown(4), "0:14");
    EXPECT_EQ(m_bar->getBuffTime(4), 14);
}

TEST_F(ItemBarTest, AfterTheGameHasEndedPressesDoNothingWhilePausedTheyApply) {
    SetCount(2, 2);
    build(0);
    g_bGameEnd = true;
    press(2);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{}) << "not even a click";
    EXPECT_EQ(m_bar->getItemTag(), 0);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(2), 2);
    EXPECT_FALSE(m_bar->isBuffRunning(2));
    EXPECT_EQ(g_iCurTime, 1);

    g_bGameEnd = false;
    g_nPause = true;
    press(2);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(2), 1);
    EXPECT_EQ(g_iCurTime, 2);
    play(2.f);
    EXPECT_EQ(countdown(2), "0:15") << "it starts running when the pause ends";
    g_nPause = false;
    play(1.05f);
    EXPECT_EQ(countdown(2), "0 : 14");
}

TEST_F(ItemBarTest, APressWithNoneInStockRaisesTheFlagAndTheRefreshShowsTheGrant) {
    build(0);
    press(3);
    EXPECT_EQ(m_music->getSoundingEffects(), Ids{kSoundButton});
    EXPECT_TRUE(m_bar->getNoItem());
    EXPECT_EQ(m_bar->getItemTag(), 3);
    EXPECT_EQ(PlayerProp::getInstance()->FindPropNum(3), 0);
    EXPECT_FALSE(m_bar->isBuffRunning(3));
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(shown(3), "+");

    // What the play scene does with it: the gift of item 3 is granted, then the refresh.
    SetCount(3, 3);
    m_bar->setNoItem(false);
    m_bar->setUpdateItem(true);
    g_nPause = true;
    frame();
    EXPECT_EQ(shown(3), "+") << "the refresh waits for a frame of play";
    g_nPause = false;
    frame();
    EXPECT_EQ(shown(3), "3");
    EXPECT_EQ(shown(4), "+") << "a count still at 0 keeps its mark";
    EXPECT_FALSE(m_bar->getNoItem());
}

}  // namespace
