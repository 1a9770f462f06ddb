// Index: build / stars / storing the result / buttons.
#include "screens/CGameEnd.h"

#include <string>
#include <utility>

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
#include "levels/LevelStars.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CLevelSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"
#include "status/CPlayerScore.h"

namespace {

// Where things stand on the board, from its centre.
const eng::Vec2 kStarPlaces[3] = {{-100.f, -150.f}, {0.f, -165.f}, {100.f, -150.f}};
constexpr eng::Vec2 kNextAt{350.f, 85.f};
constexpr eng::Vec2 kReplayAt{-340.f, 5.f};
constexpr eng::Vec2 kScoreAt{0.f, 15.f};
constexpr eng::Vec2 kBestAt{0.f, -65.f};

// How the next level button looks while the next level stays shut: greyed, with a lock.
const eng::Color3B kShutTint{110, 110, 110};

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

    const eng::Size win = layout::VisibleSize();
    eng::MenuItemSprite* next = end_screen::Button("GameEnd/NextLevel.png", 0.8f, {},
                                                   [this](eng::Ref* s) { NextLevel(s); });
    eng::MenuItemSprite* back =
        end_screen::Button("GameMenu/GameExit.png", 1.2f, {46.f, win.height - 46.f},
                           [this](eng::Ref* s) { ReturnLevel(s); });
    // Escape in a window goes back, as on the level select, once no offer covers the screen.
    if (back) back->setClosesPopup(true);
    eng::MenuItemSprite* replay =
        end_screen::Button("GameEnd/ReStare.png", 0.8f, {}, [this](eng::Ref* s) { ReStart(s); });
    eng::MenuItemSprite* settings =
        end_screen::Button("GameMenu/Settle.png", 1.2f, {win.width - 46.f, win.height - 46.f},
                           [this](eng::Ref* s) { SettingBt(s); });

    m_board = end_screen::FitBoard({win.width / 2.f, win.height / 2.f},
                                   -kReplayAt.x + end_screen::HalfWidth(replay),
                                   kNextAt.x + end_screen::HalfWidth(next));
    GetStar(m_iStarNum);
    const float s = m_board.scale;
    end_screen::AddBackdrop(this, win);
    popup_parts::AddPicture(this, "GameEnd/LevelEnd.png", m_board.centre, s, 1);
    popup_parts::AddPicture(this, "GameEnd/EndTitle.png", m_board.at({0.f, 135.f}), s, 1);
    popup_parts::AddPicture(this, "GameEnd/StarPos.png", m_board.at({0.f, -160.f}), s, 1);
    for (auto [button, offset] : {std::pair{next, kNextAt}, std::pair{replay, kReplayAt}}) {
        if (!button) continue;
        button->setPosition(m_board.at(offset));
        button->setScale(s);
    }
    if (eng::Menu* menu = eng::Menu::create(next, back, replay, settings, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }

    // The best as it stood before this game: storing comes after.
    m_iShownBest = PlayerData::getInstance()->findLevelData(g_iLevel);
    m_iShownScore = S;
    end_screen::AddScore(this, m_iShownBest, m_board.at(kBestAt), s);
    end_screen::AddScore(this, m_iShownScore, m_board.at(kScoreAt), s);
    if (IsNewBest()) end_screen::AddNewBest(this, m_board, kScoreAt);

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(2);
        addChild(offer, layout::kPopupZ);
    }
    if (task) saveResult(S);
    // Only now: this very game may have opened the next level.
    if (!NextLevelOpen()) ShowShut(next);
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

// --- Stars ---

int CGameEnd::CountStars(int score, const CurTask& task) {
    return level_stars::StarsFor(score, task);
}

void CGameEnd::GetStar(int count) {
    // From 0: star 0 is no star, so a count of 0 shows only the empty places.
    for (int i = 0; i <= count; ++i) setStarPos(i);
}

void CGameEnd::setStarPos(int n) {
    if (n < 1 || n > 3) return;
    popup_parts::AddPicture(this, "GameEnd/Star.png", m_board.at(kStarPlaces[n - 1]), m_board.scale,
                            4);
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

bool CGameEnd::NextLevelOpen() const {
    // Read after the result was stored: this game may just have opened the next level.
    const int pass = PlayerData::getInstance()->getPassLevel();
    return (pass == g_iLevel && PlayerData::OpensNextLevel(m_iStarNum) &&
            g_iLevel <= PlayerData::kLastOpeningLevel) ||
           pass > g_iLevel;
}

void CGameEnd::ShowShut(eng::MenuItemSprite* next) {
    if (!next) return;
    // Still pressable: a press says what the next level takes.
    for (eng::Node* image : {next->getNormalImage(), next->getSelectedImage()})
        if (image) image->setColor(kShutTint);
    if (eng::Sprite* lock = eng::Sprite::create("GameEnd/Lock.png")) {
        const eng::Size size = next->getContentSize();
        // On the arrow's face, clear of the caption beneath it.
        lock->setPosition(size.width / 2.f, size.height * 0.62f);
        lock->setName(kLockName);
        next->addChild(lock, 1);
    }
}

void CGameEnd::NextLevel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    if (!NextLevelOpen()) {
        if (GameHint* hint = GameHint::create()) {
            hint->EndHint();
            addChild(hint, layout::kPopupZ);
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
    if (MusicSetting* settings = MusicSetting::create()) addChild(settings, layout::kPopupZ);
}
