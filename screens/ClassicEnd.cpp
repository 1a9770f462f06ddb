#include "screens/ClassicEnd.h"

#include <utility>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/core/director.h"
#include "play/CGameMain.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "screens/CGameSelect.h"
#include "screens/EndScreenParts.h"
#include "screens/PopupParts.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"
#include "status/CPlayerScore.h"

namespace {
// Where things stand on the board, from its centre.
constexpr eng::Vec2 kHomeAt{350.f, 85.f};
constexpr eng::Vec2 kReplayAt{-340.f, 5.f};
constexpr eng::Vec2 kScoreAt{-10.f, 10.f};
constexpr eng::Vec2 kBestAt{-10.f, -70.f};
}  // namespace

ClassicEnd* ClassicEnd::create() {
    return eng::createWith<ClassicEnd>();
}

bool ClassicEnd::init() {
    if (!Layer::init()) return false;
    g_bGameEnd = true;
    CGameMusic::getInstance()->FindEffStop(kSoundBombFuse);

    const eng::Size win = layout::VisibleSize();
    eng::MenuItemSprite* home =
        end_screen::Button("GameEnd/Home.png", 0.8f, {}, [this](eng::Ref* s) { ToHome(s); });
    // Escape in a window goes home, as back does on the mode select, once no offer covers it.
    if (home) home->setClosesPopup(true);
    eng::MenuItemSprite* replay =
        end_screen::Button("GameEnd/ReStare.png", 0.8f, {}, [this](eng::Ref* s) { ReToPlay(s); });
    const end_screen::Board board = end_screen::FitBoard(
        {win.width / 2.f, win.height / 2.f}, -kReplayAt.x + end_screen::HalfWidth(replay),
        kHomeAt.x + end_screen::HalfWidth(home));
    const float s = board.scale;
    end_screen::AddBackdrop(this, win);
    popup_parts::AddPicture(this, "GameEnd/ClassianEnd.png", board.centre, s, 1);

    // A better best is on disk before any button can be pressed.
    const CPlayerScore* score = CPlayerScore::peek();
    const int S = score ? score->getCurScore() : 0;
    PlayerData* data = PlayerData::getInstance();
    m_bNewBest = data->getScore() < S;
    if (m_bNewBest) {
        data->SetMaxScore(S);
        data->saveMaxScore();
    }

    // The best label is made after storing, so it includes this game.
    m_iShownBest = data->getScore();
    m_iShownScore = S;
    end_screen::AddScore(this, m_iShownBest, board.at(kBestAt), s);
    end_screen::AddScore(this, m_iShownScore, board.at(kScoreAt), s);
    popup_parts::AddPicture(this, "GameEnd/EndTitle.png", board.at({0.f, 135.f}), s, 1);
    if (m_bNewBest) end_screen::AddNewBest(this, board, kScoreAt);

    for (auto [button, offset] : {std::pair{home, kHomeAt}, std::pair{replay, kReplayAt}}) {
        if (!button) continue;
        button->setPosition(board.at(offset));
        button->setScale(s);
    }
    if (eng::Menu* menu = eng::Menu::create(home, replay, nullptr)) {
        menu->setPosition(0.f, 0.f);
        addChild(menu, layout::kMenuZ);
    }

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(4);
        addChild(offer, layout::kPopupZ);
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
