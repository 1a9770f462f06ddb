// Index: build / stars / storing the result / buttons.
#include "screens/CGameEnd.h"

#include <string>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "audio/MusicSetting.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/services/settings_store.h"
#include "levels/CLevelTask.h"
#include "levels/GameHint.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CLevelSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/ThisTouch.h"
#include "status/CPlayerScore.h"

namespace {

// Where the earned stars stand, relative to the visible centre; the middle one sits lower.
const eng::Vec2 kStarPlaces[3] = {{-100.f, -150.f}, {0.f, -165.f}, {100.f, -150.f}};

// The highest level from which a game can still open the next one.
constexpr int kLastOpeningLevel = 15;

}  // namespace

CGameEnd* CGameEnd::create() {
    return eng::createWith<CGameEnd>();
}

// --- Build ---

bool CGameEnd::init() {
    if (!Layer::init()) return false;
    CGameMusic::getInstance()->FindEffStop(kSoundBombFuse);
    g_bGameEnd = true;

    const CPlayerScore* score = CPlayerScore::peek();
    const int S = score ? score->getCurScore() : 0;
    const CurTask* task = CLevelTask::getInstance()->getCurTask(g_iLevel);
    m_iStarNum = 0;
    if (task)
        m_iStarNum = CountStars(S, *task);
    else
        ENG_LOG("level %d has no task record; rated 0 stars, nothing stored, no level opened",
                g_iLevel);
    GetStar(m_iStarNum);

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const float cx = win.width / 2.f;
    const float cy = win.height / 2.f;
    end_screen::AddPicture(this, "PauseScene/PauseScene.png", {cx, cy}, win.width / 960.f, 0);
    end_screen::AddPicture(this, "GameEnd/LevelEnd.png", {cx, cy}, 1.f, 1);
    end_screen::AddPicture(this, "GameEnd/EndTitle.png", {cx, cy + 135.f}, 1.f, 1);
    end_screen::AddPicture(this, "GameEnd/StarPos.png", {cx, cy - 160.f}, 1.f, 1);

    eng::MenuItemSprite* next =
        end_screen::Button("GameEnd/NextLevel.png", 0.8f, {cx + 350.f, cy + 85.f},
                           [this](eng::Ref* s) { NextLevel(s); });
    eng::MenuItemSprite* back =
        end_screen::Button("GameMenu/GameExit.png", 1.2f, {46.f, win.height - 46.f},
                           [this](eng::Ref* s) { ReturnLevel(s); });
    // Escape in a window goes back, as on the level select, once no offer covers the screen.
    if (back) back->setClosesPopup(true);
    eng::MenuItemSprite* replay = end_screen::Button(
        "GameEnd/ReStare.png", 0.8f, {cx - 340.f, cy + 5.f}, [this](eng::Ref* s) { ReStart(s); });
    eng::MenuItemSprite* settings =
        end_screen::Button("GameMenu/Settle.png", 1.2f, {win.width - 46.f, win.height - 46.f},
                           [this](eng::Ref* s) { SettingBt(s); });
    if (eng::Menu* menu = eng::Menu::create(next, back, replay, settings, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, 5);
    }

    // The best as it stood before this game: storing comes after.
    m_iShownBest = PlayerData::getInstance()->findLevelData(g_iLevel);
    m_iShownScore = S;
    end_screen::AddScore(this, m_iShownBest, {cx, cy - 65.f});
    end_screen::AddScore(this, m_iShownScore, {cx, cy + 15.f});

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(2);
        addChild(offer, 10);
    }
    if (task) saveResult(S);
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

// --- Stars ---

int CGameEnd::CountStars(int score, const CurTask& task) {
    return int(score >= task.m_iOneStar) + int(score >= task.m_iTwoStar) +
           int(score >= task.m_iThreeStar);
}

void CGameEnd::GetStar(int count) {
    // From 0: star 0 is no star, so a count of 0 shows only the empty places.
    for (int i = 0; i <= count; ++i) setStarPos(i);
}

void CGameEnd::setStarPos(int n) {
    if (n < 1 || n > 3) return;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 place = kStarPlaces[n - 1];
    end_screen::AddPicture(this, "GameEnd/Star.png",
                           {visible.width / 2.f + place.x, visible.height / 2.f + place.y}, 1.f, 4);
}

// --- Storing the result ---

void CGameEnd::saveResult(int score) {
    PlayerData* data = PlayerData::getInstance();
    if (data->findLevelData(g_iLevel) >= score) return;
    // Best, stars and pass level reach the store together or not at all.
    eng::SettingsBatch batch;
    data->SetLevelData(g_iLevel, score);
    data->SetStarNum(g_iLevel, m_iStarNum);
    data->SetPassLevel(g_iLevel, m_iStarNum);
    data->savePassLevel();
    data->saveLevelData();
    data->saveStarNum();
}

// --- Buttons ---

void CGameEnd::NextLevel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // Read after the result was stored: this game may just have opened the next level.
    const int pass = PlayerData::getInstance()->getPassLevel();
    const bool mayMoveOn =
        (pass == g_iLevel && m_iStarNum >= 2 && g_iLevel <= kLastOpeningLevel) || pass > g_iLevel;
    if (!mayMoveOn) {
        if (GameHint* hint = GameHint::create()) {
            hint->EndHint();
            addChild(hint, 10);
        }
        return;
    }
    ++g_iLevel;
    g_nPause = false;
    end_screen::PageTurnTo(CGameMain::CreateMain());
    removeFromParentAndCleanup(true);
}

void CGameEnd::ReturnLevel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    CGameMusic::getInstance()->PlayMusic(0);
    end_screen::FadeTo(CLevelSelect::CreateLevelSelect());
    removeFromParentAndCleanup(true);
}

void CGameEnd::ReStart(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // g_iLevel is left as it is: the same level again; its music is the new play scene's.
    end_screen::FadeTo(CGameMain::CreateMain());
    removeFromParentAndCleanup(true);
}

void CGameEnd::SettingBt(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // Over the end screen, as on the pause screen.
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, 10);
}
