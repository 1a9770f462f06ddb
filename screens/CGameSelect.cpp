/*
 * Builds the mode select scene in two stages and leads from its buttons to other scenes or popups.
 * init puts up only the background and schedules ButtonMgr, which runs once after kButtonDelay and
 * adds the title, the buttons, the sign-in popup when one is due and the gift offer. Handlers that
 * leave the scene make the next one first and pass it, wrapped in a transition, to ReplaceBy,
 * which stays on the current scene when given null. The store and settings handlers add a layer
 * over this scene instead.
 */
#include "screens/CGameSelect.h"

#include <string>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "audio/MusicSetting.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/core/transition_page_turn.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "play/CGameMain.h"
#include "rewards/AdvScene.h"
#include "rewards/CGameTime.h"
#include "rewards/GameStore.h"
#include "rewards/SignScreen.h"
#include "screens/CGameMenu.h"
#include "screens/CLevelSelect.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {

// Passes the same picture for both button states. For the mode buttons `at` is just the starting
// point, since FlyIn moves them on from there.
eng::MenuItemSprite* MakeButton(const std::string& file, const eng::Vec2& at,
                                const eng::MenuCallback& onPress) {
    eng::MenuItemSprite* button = ThisTouch::getInstance()->createFrameMenu(file, file, 1.2f);
    button->setCallback(onPress);
    button->setPosition(at);
    return button;
}

// A mode button flies from `from` to `to`, overshoots by `nudge` away from where it came from and
// comes back; its caption rides 80 points below its centre.
void FlyIn(eng::MenuItemSprite* button, const std::string& caption, const eng::Vec2& to,
           const eng::Vec2& nudge) {
    // The caption is a child of the button, so it is placed from the button's own corner and
    // travels with it. On a button 200 wide and 160 high it lands at (100, 0), the middle of the
    // lower edge.
    const eng::Size size = button->getContentSize();
    eng::Sprite* label = eng::Sprite::create(caption);
    label->setPosition(size.width / 2.f, size.height / 2.f - 80.f);
    button->addChild(label, 1);
    // The two MoveBy steps cancel out, so the button comes to rest exactly at `to`: with a target
    // x of 240 it passes 240, 240 + kNudge and 240 again.
    button->runAction(
        eng::Sequence::create(eng::MoveTo::create(CGameSelect::kFlyInTime, to),
                              eng::MoveBy::create(CGameSelect::kNudgeTime, nudge),
                              eng::MoveBy::create(CGameSelect::kNudgeTime, {-nudge.x, -nudge.y})));
}

// Null stands for a scene or a transition that could not be made. The running scene is then left
// in place, so the player still has working buttons.
void ReplaceBy(eng::Scene* transition) {
    if (!transition) {
        ENG_ERROR("mode select: the next scene could not be made; staying");
        return;
    }
    eng::Director::getInstance()->replaceScene(transition);
}

}  // namespace

CGameSelect* CGameSelect::CreateGameSelect() {
    return eng::createWith<CGameSelect>();
}

bool CGameSelect::init() {
    if (!Scene::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    eng::Sprite* background = eng::Sprite::create("GameMenu/GameMenuBg.png");
    background->setPosition(origin.x + size.width / 2.f, origin.y + size.height / 2.f);
    background->setScale(layout::WidthScale(size));
    addChild(background, 0);
    // Until the delay has passed the scene has no buttons to press, and g_iLevel keeps whatever
    // value the previous screen left in it.
    scheduleOnce([this](float dt) { ButtonMgr(dt); }, kButtonDelay, "ButtonMgr");
    return true;
}

void CGameSelect::ButtonMgr(float dt) {
    (void)dt;
    // From here on a play scene started without choosing a level is a classic game.
    g_iLevel = -1;
    // Places use the visible size only.
    const eng::Size v = eng::Director::getInstance()->getVisibleSize();

    eng::Sprite* title = eng::Sprite::create("GameMenu/MenuTitle.png");
    title->setPosition(v.width / 2.f, v.height - 200.f);
    addChild(title, 2);

    // Shared resting height of the three mode buttons, which stop at a quarter, a half and three
    // quarters of the width. A visible area of 960 by 640 gives a row at 220 and stops at 240, 480
    // and 720.
    const float row = v.height / 2.f - 100.f;
    eng::MenuItemSprite* level = MakeButton("GameSelect/Level.png", {-100.f, v.height / 2.f},
                                            [this](eng::Ref* s) { LevelPattern(s); });
    FlyIn(level, "GameSelect/LevelTitle.png", {v.width / 4.f, row}, {kNudge, 0.f});
    eng::MenuItemSprite* classic = MakeButton("GameSelect/Classian.png", {v.width / 2.f, -20.f},
                                              [this](eng::Ref* s) { EndlessPattern(s); });
    FlyIn(classic, "GameSelect/ClassTitle.png", {v.width / 2.f, row}, {0.f, kNudge});
    eng::MenuItemSprite* soon =
        MakeButton("GameSelect/WaitTo.png", {v.width + 100.f, v.height / 2.f},
                   [this](eng::Ref* s) { WaitToOpen(s); });
    // The nudge carries on in the direction of flight, so it is negative for this button, which
    // comes from the right: at a width of 960 it goes from 1060 to 720, on to 720 - kNudge and
    // back.
    FlyIn(soon, "GameSelect/Comingsoon.png", {3.f * v.width / 4.f, row}, {-kNudge, 0.f});

    // Every build asks for the daily reward again; the clock gives it once a day.
    CGameTime* clock = CGameTime::getInstance();
    // Must run before the sign-in layer is made: that layer reads the stored day number once, in
    // its init, and would otherwise mark the days as they stood before this reward.
    clock->getSignGift();
    // The sign-in layer goes in before the gift offer: at the same z, the offer stays on top.
    if (clock->getSign()) {
        if (SignScreen* sign = SignScreen::create()) addChild(sign, layout::kPopupZ);
    }

    eng::MenuItemSprite* store = MakeButton("GameSelect/Store.png", {v.width - 50.f, 50.f},
                                            [this](eng::Ref* s) { StoreScene(s); });
    eng::MenuItemSprite* back = MakeButton("GameMenu/GameExit.png", {46.f, v.height - 46.f},
                                           [this](eng::Ref* s) { GameReturn(s); });
    // Escape in a window goes back, unless a popup over the screen takes the key first.
    back->setClosesPopup(true);
    eng::MenuItemSprite* settings =
        MakeButton("GameMenu/Settle.png", {v.width - 46.f, v.height - 46.f},
                   [this](eng::Ref* s) { GameSettle(s); });
    if (eng::Menu* menu = eng::Menu::create(level, classic, soon, store, back, settings, nullptr)) {
        // Keeps the menu's origin on the scene's, so that the button places worked out above hold
        // as scene positions; any other value would shift all the buttons together.
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(1);
        addChild(offer, layout::kPopupZ);
    }
}

void CGameSelect::LevelPattern(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    eng::Scene* next = CLevelSelect::CreateLevelSelect();
    // A missing scene skips the transition and goes to ReplaceBy as null, so the failure is logged
    // in one place. The other handlers that change scene do the same.
    ReplaceBy(next ? eng::TransitionPageTurn::create(kTransitionTime, next, false) : nullptr);
}

void CGameSelect::EndlessPattern(eng::Ref* sender) {
    (void)sender;
    // Relies on ButtonMgr, which both sets g_iLevel to -1 and creates this button, so the handler
    // cannot be reached before the level is reset.
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // g_iLevel is -1 here, so the new play scene is a classic game.
    eng::Scene* next = CGameMain::CreateMain();
    ReplaceBy(next ? eng::TransitionFade::create(kTransitionTime, next) : nullptr);
}

void CGameSelect::WaitToOpen(eng::Ref* sender) {
    (void)sender;
    // The click is the whole response; this button leads nowhere and the scene stays as it is.
    CGameMusic::getInstance()->PlayEff(kSoundButton);
}

void CGameSelect::StoreScene(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // A layer over this scene rather than a new scene, so closing it does not run ButtonMgr again
    // or ask for the daily reward a second time.
    if (GameStore* store = GameStore::create()) addChild(store, layout::kPopupZ);
}

void CGameSelect::GameReturn(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // The main menu is built anew, not returned to, so its init asks for the time, starts the menu
    // music and makes its gift offer again.
    eng::Scene* next = CGameMenu::CreateMenu();
    ReplaceBy(next ? eng::TransitionFade::create(kTransitionTime, next) : nullptr);
}

void CGameSelect::GameSettle(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // Opens over the scene as the store does; if the layer cannot be made, the press gives only
    // its click.
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, layout::kPopupZ);
}
