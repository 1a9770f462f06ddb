#include "screens/CPauseScene.h"

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "audio/MusicSetting.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "play/CGameMain.h"
#include "screens/CGameSelect.h"
#include "screens/CLevelSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

CPauseScene* CPauseScene::create() {
    return eng::createWith<CPauseScene>();
}

// --- Build ---

bool CPauseScene::init() {
    if (!Layer::init()) return false;
    eng::Director* director = eng::Director::getInstance();
    const eng::Size visible = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const float cx = visible.width / 2.f;
    const float cy = visible.height / 2.f;

    // The backdrop is drawn for a design width of 960 and stretched to the visible width.
    popup_parts::AddPicture(this, "PauseScene/PauseScene.png", {origin.x + cx, origin.y + cy},
                            layout::WidthScale(visible), 0);
    popup_parts::AddPicture(this, "PauseScene/PauseLogo.png", {cx, cy + 100.f}, 1.f, 1);

    eng::MenuItemSprite* resume =
        end_screen::Button("PauseScene/PauseCancel.png", 0.8f, {cx - 160.f, cy - 100.f},
                           [this](eng::Ref* s) { PauseCancel(s); });
    resume->setClosesPopup(true);  // Escape in a window resumes
    eng::MenuItemSprite* replay =
        end_screen::Button("PauseScene/Restart.png", 0.8f, {cx + 160.f, cy - 100.f},
                           [this](eng::Ref* s) { Restart(s); });
    eng::MenuItemSprite* back =
        end_screen::Button("GameMenu/GameExit.png", 1.2f, {46.f, visible.height - 46.f},
                           [this](eng::Ref* s) { ReturnLevel(s); });
    eng::MenuItemSprite* settings = end_screen::Button(
        "GameMenu/Settle.png", 1.2f, {visible.width - 46.f, visible.height - 46.f},
        [this](eng::Ref* s) { SettingBt(s); });
    if (eng::Menu* menu = eng::Menu::create(resume, replay, back, settings, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }
    // The play field and its pause button get no touches while the screen is up.
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

// --- Buttons ---

void CPauseScene::PauseCancel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // The play field, the level clock and the item countdowns go on from where they stood.
    g_nPause = false;
    removeFromParentAndCleanup(true);
}

void CPauseScene::Restart(eng::Ref* sender) {
    (void)sender;
    CGameMusic* music = CGameMusic::getInstance();
    music->PlayEff(kSoundButton);
    // A bomb's fuse would otherwise go on hissing over the new game.
    music->FindEffStop(kSoundBombFuse);
    g_nPause = false;
    // g_iLevel is left as it is: the same level, or the classic mode, again.
    end_screen::FadeTo(CGameMain::CreateMain());
    removeFromParentAndCleanup(true);
}

void CPauseScene::ReturnLevel(eng::Ref* sender) {
    (void)sender;
    CGameMusic* music = CGameMusic::getInstance();
    music->FindEffStop(kSoundBombFuse);
    music->PlayEff(kSoundButton);
    g_nPause = false;
    music->PlayMusic(0);
    // Nothing of the interrupted game is stored.
    if (g_iLevel > 0)
        end_screen::FadeTo(CLevelSelect::CreateLevelSelect());
    else
        end_screen::FadeTo(CGameSelect::CreateGameSelect());
    removeFromParentAndCleanup(true);
}

void CPauseScene::SettingBt(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // Over this screen: the game stays paused beneath both.
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, layout::kPopupZ);
}
