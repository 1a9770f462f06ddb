#include "screens/ClassicEnd.h"

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CGameSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/ThisTouch.h"
#include "status/CPlayerScore.h"

ClassicEnd* ClassicEnd::create() {
    return eng::createWith<ClassicEnd>();
}

bool ClassicEnd::init() {
    if (!Layer::init()) return false;
    g_bGameEnd = true;
    CGameMusic::getInstance()->FindEffStop(kSoundBombFuse);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float cx = win.width / 2.f;
    const float cy = win.height / 2.f;
    end_screen::AddPicture(this, "PauseScene/PauseScene.png", {cx, cy}, win.width / 960.f, 0);
    end_screen::AddPicture(this, "GameEnd/ClassianEnd.png", {cx, cy}, 1.f, 1);

    // A better best is on disk before any button can be pressed.
    const CPlayerScore* score = CPlayerScore::peek();
    const int S = score ? score->getCurScore() : 0;
    PlayerData* data = PlayerData::getInstance();
    if (data->getScore() < S) {
        data->SetMaxScore(S);
        data->saveMaxScore();
    }

    // The best label is made after storing, so it includes this game.
    m_iShownBest = data->getScore();
    m_iShownScore = S;
    end_screen::AddScore(this, m_iShownBest, {cx - 10.f, cy - 70.f});
    end_screen::AddScore(this, m_iShownScore, {cx - 10.f, cy + 10.f});
    end_screen::AddPicture(this, "GameEnd/EndTitle.png", {cx, cy + 135.f}, 1.f, 1);

    eng::MenuItemSprite* home = end_screen::Button(
        "GameEnd/Home.png", 0.8f, {cx + 350.f, cy + 85.f}, [this](eng::Ref* s) { ToHome(s); });
    // Escape in a window goes home, as back does on the mode select, once no offer covers it.
    if (home) home->setClosesPopup(true);
    eng::MenuItemSprite* replay = end_screen::Button(
        "GameEnd/ReStare.png", 0.8f, {cx - 340.f, cy + 5.f}, [this](eng::Ref* s) { ReToPlay(s); });
    if (eng::Menu* menu = eng::Menu::create(home, replay, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, 5);
    }

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(4);
        addChild(offer, 10);
    }
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

void ClassicEnd::ToHome(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    CGameMusic::getInstance()->PlayMusic(0);
    end_screen::FadeTo(CGameSelect::CreateGameSelect());
    removeFromParentAndCleanup(true);
}

void ClassicEnd::ReToPlay(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // g_iLevel and the pause are left alone: the new game is again a classic one, and it is
    // built paused; its music is the new play scene's.
    end_screen::FadeTo(CGameMain::CreateMain());
    removeFromParentAndCleanup(true);
}
