/*
 * Spends the player's items on a press and runs the timed ones down second by second. init makes
 * one button for each item of the current mode and tags it with the item number, which is how
 * TouchButton knows what was pressed. A press on a stocked item applies its effect, takes one from
 * PlayerProp and redraws the count. Timed items also pass through BuffTime, which puts up a
 * countdown label; while that label exists, update keeps ticking it through BuffTick, and the last
 * tick undoes the effect. Per-item arrays are indexed by item number, but m_fTickTime follows
 * kTickOrder.
 */
#include "items/CItemManage.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "app/ClockText.h"
#include "app/GlobalState.h"
#include "app/PeriodicStep.h"
#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "engine/scene/label_atlas.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "items/CEffectMgr.h"
#include "play/CFruitManage.h"
#include "records/PlayerProp.h"
#include "screens/ThisTouch.h"
#include "status/CPlayerLife.h"
#include "status/GetPlayTime.h"

namespace {

constexpr float kBuffSeconds = 15.f;       // double score, slow fruit, bomb immunity
constexpr float kMoreFruitSeconds = 10.f;  // more fruit
constexpr float kAddedTime = 15.f;         // the time bonus of item 6
constexpr float kSlowInterval = 0.06f;     // seconds per fruit step while the fruit is slowed

// The timed buffs in the order their countdowns tick each frame; m_fTickTime follows it.
constexpr int kTickOrder[] = {2, 4, 3, 5};

// The per-item arrays have kItemCount + 1 slots, so a number must pass this check before it
// indexes one: 1 to 6 pass, 0 and 7 do not.
bool IsItem(int item) {
    return item >= 1 && item <= CItemManage::kItemCount;
}

std::string CountText(int n) {
    // Room for any 32-bit value: the longest, -2147483648, takes 11 characters and the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

int CountOf(int item) {
    return PlayerProp::getInstance()->FindPropNum(item);
}

}  // namespace

// --- Instance and creation ---

CItemManage* CItemManage::create() {
    return eng::createWith<CItemManage>();
}

// Forgets the labels without removing their nodes, so it has to run before any button or countdown
// exists. Called later, it would leave the old labels on screen with nothing updating them.
void CItemManage::initialize() {
    for (int i = 0; i < kSlots; ++i) {
        m_pBuffLabel[i] = nullptr;
        m_iBuffTime[i] = 0;
        m_pPropNum[i] = nullptr;
        m_pAddSprite[i] = nullptr;
    }
    for (float& tick : m_fTickTime) tick = 0.f;
    m_bNoItem = false;
    m_iItemTag = 0;
    m_bUpdateItem = false;
    g_iCurTime = 1;
}

bool CItemManage::init() {
    if (!Layer::init()) return false;
    initialize();

    const int levelItems[] = {2, 3, 4, 5, 6};
    const int classicItems[] = {2, 3, 4, 1};
    const bool classic = IsClassic();
    const int* items = classic ? classicItems : levelItems;
    const int count = classic ? int(std::size(classicItems)) : int(std::size(levelItems));
    for (int k = 0; k < count; ++k) {
        const int item = items[k];
        char file[32];
        std::snprintf(file, sizeof file, "GameItem/Item_%d.png", item);
        eng::MenuItemSprite* button = ThisTouch::getInstance()->createFrameMenu(file, file, 0.8f);
        // An item whose button cannot be made is left off the bar; its label pointers stay null,
        // which the later code checks for.
        if (!button) continue;
        button->setCallback([this](eng::Ref* sender) { TouchButton(sender); });
        button->setTag(item);
        ButtonPos(button, item);
        if (eng::Menu* menu = eng::Menu::create(button, nullptr)) {
            // With the menu at the origin, the ItemPos points are the layer's own coordinates as
            // well, so BuffTime can place a countdown from the same points.
            menu->setPosition(0.f, 0.f);
            addChild(menu, 1);
        }
    }
    scheduleUpdate();
    return true;
}

// --- Buttons ---

eng::Vec2 CItemManage::ItemPos(int item) {
    const float w = eng::Director::getInstance()->getVisibleSize().width;
    switch (item) {
        case 1:
            return {80.f, 250.f};
        case 2:
            return {w - 80.f, 100.f};
        case 3:
            return {w - 80.f, 250.f};
        case 4:
            return {w - 80.f, 400.f};
        case 5:
            // The same place as item 1. The two never meet, since init puts item 1 on the classic
            // bar and item 5 on the level bar.
            return {80.f, 250.f};
        case 6:
            return {80.f, 400.f};
        default:
            return {};
    }
}

void CItemManage::ButtonPos(eng::MenuItemSprite* button, int item) {
    if (!button || !IsItem(item)) return;
    button->setPosition(ItemPos(item));
    const eng::Size size = button->getContentSize();
    const int n = CountOf(item);

    // The atlas label's lower-left corner, the sprite's centre, sit on these points.
    m_pPropNum[item] = eng::LabelAtlas::create(CountText(n), "fonts/PropNum.png", 36, 46, '0');
    if (m_pPropNum[item]) {
        m_pPropNum[item]->setPosition(size.width / 2.f + 10.f, size.height / 2.f + 10.f);
        button->addChild(m_pPropNum[item], 2);
    }
    m_pAddSprite[item] = eng::Sprite::create("GameItem/Add.png");
    if (m_pAddSprite[item]) {
        m_pAddSprite[item]->setPosition(size.width / 2.f + 15.f, size.height / 2.f + 15.f);
        button->addChild(m_pAddSprite[item], 2);
    }
    ShowCount(item, n);
}

// The number and the add mark take the same corner of the button, so their two conditions are
// exact opposites and only one of them shows.
void CItemManage::ShowCount(int item, int n) {
    if (m_pPropNum[item]) {
        m_pPropNum[item]->setString(CountText(n));
        m_pPropNum[item]->setVisible(n != 0);
    }
    if (m_pAddSprite[item]) m_pAddSprite[item]->setVisible(n == 0);
}

// --- Presses ---

void CItemManage::TouchButton(eng::Ref* sender) {
    if (g_bGameEnd) return;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int item = button->getTag();
    // Set ahead of the stock check, because whoever finds the no-item flag raised needs this
    // number to know which item was wanted.
    m_iItemTag = item;
    if (!IsItem(item)) return;
    if (CountOf(item) <= 0) {
        setNoItem(true);
        return;
    }

    CFruitManage* fruit = CFruitManage::getInstance();
    GetPlayTime* clock = GetPlayTime::getInstance();
    switch (item) {
        case 1:
            if (CPlayerLife* life = CPlayerLife::getInstance()) life->increaseHp();
            break;
        case 2:
            BuffTime(kBuffSeconds, 2, ItemPos(2));
            g_iCurTime = 2;
            break;
        case 3:
            BuffTime(kBuffSeconds, 3, ItemPos(3));
            if (fruit) fruit->changeFruitSpeed(kSlowInterval);
            if (clock) clock->pauseTime(true);
            break;
        case 4:
            BuffTime(kBuffSeconds, 4, ItemPos(4));
            if (fruit) fruit->BounceBomb(true);
            break;
        case 5:
            if (fruit) fruit->ConsoleAddFruit(true);
            BuffTime(kMoreFruitSeconds, 5, ItemPos(5));
            break;
        case 6:
            if (clock) clock->AddGameTime(kAddedTime);
            break;
    }
    // The stock is read back after the deduction, so the label shows what PlayerProp holds and not
    // a number worked out here.
    PlayerProp::getInstance()->ReduceProp(item, 1);
    ShowCount(item, CountOf(item));
}

void CItemManage::BuffTime(float seconds, int item, const eng::Vec2& pos) {
    if (!IsItem(item)) return;
    // A finished countdown leaves its entry at 0, so a first double score gives 0 + 15 = 15
    // seconds, and another press with 6 left gives 21.
    m_iBuffTime[item] = WholeSeconds(float(m_iBuffTime[item]) + seconds);
    // A running countdown goes on from the larger number, shown at its next tick.
    if (m_pBuffLabel[item]) return;

    m_pBuffLabel[item] = eng::LabelAtlas::create(ClockText(kClockFormat, m_iBuffTime[item]),
                                                 "fonts/GameScore.png", 17, 29, '0');
    if (!m_pBuffLabel[item]) return;
    // At a visible width of 960, item 3 stands at (880, 250) and its countdown at (845, 195).
    m_pBuffLabel[item]->setPosition(pos.x - 35.f, pos.y - 55.f);
    addChild(m_pBuffLabel[item], 3);

    // Reached only when a new countdown starts. Lengthening a running one returns earlier, so a
    // single overlay is up, which matters because SelSon removes just one at the end.
    if (item == 3) {
        eng::Director* director = eng::Director::getInstance();
        const eng::Size visible = director->getVisibleSize();
        const eng::Vec2 origin = director->getVisibleOrigin();
        if (CEffectMgr* effects = CEffectMgr::getInstance())
            effects->addEffect(kEffectFrost, 1,
                               {origin.x + visible.width / 2.f, origin.y + visible.height / 2.f});
    }
}

// --- Countdowns ---

void CItemManage::update(float dt) {
    // A pause freezes the countdowns where they are, and a requested refresh keeps its flag until
    // play goes on.
    if (g_nPause) return;

    for (int k = 0; k < kTimedBuffs; ++k) {
        const int item = kTickOrder[k];
        // The label is tested first, so a buff that is not running gathers no time. A buff gets at
        // most one tick a frame, even after a long one.
        if (!m_pBuffLabel[item] || !PeriodicStep(m_fTickTime[k], dt, 1.f)) continue;
        switch (item) {
            case 2:
                ScoreUpTime();
                break;
            case 4:
                NotBombTime();
                break;
            case 3:
                SpeedDownTime();
                break;
            case 5:
                AddMoreFruit();
                break;
        }
    }

    // Stock can also change outside the bar, as when a gift is granted, so the labels are reread
    // on request and not on every frame.
    if (m_bUpdateItem) {
        m_bUpdateItem = false;
        // A count still at 0 keeps its add mark.
        for (int item = 1; item <= kItemCount; ++item) {
            const int n = CountOf(item);
            if (n != 0 && m_pPropNum[item]) ShowCount(item, n);
        }
    }
}

// A countdown of 15 shows 14 after its first tick and ends on the fifteenth, at 0. The end action
// runs while the label is still there, so isBuffRunning stays true until it has returned.
template <class EndAction>
void CItemManage::BuffTick(int item, const char* format, EndAction endAction) {
    --m_iBuffTime[item];
    if (m_pBuffLabel[item]) m_pBuffLabel[item]->setString(ClockText(format, m_iBuffTime[item]));
    if (m_iBuffTime[item] > 0) return;
    endAction();
    if (m_pBuffLabel[item]) removeChild(m_pBuffLabel[item], true);
    // The pointer is weak and the label has just been removed, so it must not be used again; null
    // also lets the next BuffTime start afresh.
    m_pBuffLabel[item] = nullptr;
}

// The double score's tick text has a blank on each side of the colon; its first text has none.
void CItemManage::ScoreUpTime() {
    BuffTick(2, kClockFormatSpaced, [] { g_iCurTime = 1; });
}

void CItemManage::NotBombTime() {
    BuffTick(4, kClockFormat, [] {
        if (CFruitManage* fruit = CFruitManage::getInstance()) fruit->BounceBomb(false);
    });
}

// Takes back the three parts of slow fruit: the overlay, the kSlowInterval step time and the
// stopped clock. Each manager is looked up and checked by itself, so an absent one skips only its
// own part.
void CItemManage::SpeedDownTime() {
    BuffTick(3, kClockFormat, [] {
        if (CEffectMgr* effects = CEffectMgr::getInstance()) effects->SelSon(kEffectFrost);
        if (CFruitManage* fruit = CFruitManage::getInstance())
            fruit->changeFruitSpeed(fruit->getSpeed());
        if (GetPlayTime* clock = GetPlayTime::getInstance()) clock->pauseTime(false);
    });
}

void CItemManage::AddMoreFruit() {
    BuffTick(5, kClockFormat, [] {
        if (CFruitManage* fruit = CFruitManage::getInstance()) fruit->ConsoleAddFruit(false);
    });
}

// --- State for the dump ---

bool CItemManage::isBuffRunning(int item) const {
    return IsItem(item) && m_pBuffLabel[item] != nullptr;
}

// The range check inside isBuffRunning comes before the array is read, so an item number such as 9
// gives 0.
int CItemManage::getBuffTime(int item) const {
    return isBuffRunning(item) ? m_iBuffTime[item] : 0;
}
