// Index: creation and build sequence / frame update / pause button and coming back /
// notifications.
#include "play/CGameMain.h"

#include <cstdio>

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/base/log.h"
#include "engine/base/rand48.h"
#include "engine/core/director.h"
#include "engine/scene/label_ttf.h"
#include "engine/scene/menu.h"
#include "engine/scene/scene.h"
#include "engine/services/notification_center.h"
#include "items/CEffectMgr.h"
#include "items/CItemManage.h"
#include "levels/GameHint.h"
#include "play/CFruitManage.h"
#include "play/CPlayer.h"
#include "records/PlayerData.h"
#include "rewards/AdvScene.h"
#include "rewards/GiftManage.h"
#include "screens/CGameEnd.h"
#include "screens/CPauseScene.h"
#include "screens/ClassicEnd.h"
#include "screens/ScreenLayout.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"
#include "status/GetPlayTime.h"

namespace {
const char* const kGameMain = "GameMain";
const char* const kLevelHint = "LevelHint";

void AddComponent(eng::Node* parent, eng::Node* component, int z) {
    if (component) parent->addChild(component, z);
}
}  // namespace

// --- Creation and build sequence ---

eng::Scene* CGameMain::CreateMain() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (CGameMain* layer = CGameMain::create()) scene->addChild(layer, 0);
    return scene;
}

CGameMain* CGameMain::create() {
    return eng::createWith<CGameMain>();
}

bool CGameMain::init() {
    if (!Layer::init()) return false;

    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    center->addObserver(this, kGameMain, [this](eng::Ref* sender) { MessageCallBack(sender); });
    center->addObserver(this, kLevelHint, [this](eng::Ref* sender) { ShowHint(sender); });

    eng::srand48Game(0);

    g_nPause = true;
    g_bGameEnd = false;
    m_iSpeedScore = 100;
    m_bShowHint = false;

    const bool classic = IsClassic();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (classic) {
        char text[32];
        std::snprintf(text, sizeof text, "Max_Score:%d", PlayerData::getInstance()->getScore());
        if (eng::LabelTTF* best = eng::LabelTTF::create(text, "fonts/Marker Felt.ttf", 16)) {
            best->setColor(eng::Color3B::WHITE);
            best->setPosition(80.f, visible.height - 100.f);
            addChild(best, 4);
        }
    }
    eng::MenuItemImage* pauseButton =
        eng::MenuItemImage::create("PauseScene/PauseBt.png", "PauseScene/PauseBtSelect.png",
                                   [this](eng::Ref* sender) { PauseScene(sender); });
    if (pauseButton) {
        pauseButton->setPosition(80.f, 100.f);
        // Escape in a window presses it during play; a popup over the field (the pause screen
        // itself, an offer, an end screen) takes the touches, and with them Escape, from it.
        pauseButton->setClosesPopup(true);
        if (eng::Menu* menu = eng::Menu::create(pauseButton, nullptr)) {
            menu->setPosition(0.f, 0.f);
            addChild(menu, layout::kMenuZ);
        }
    }

    AddComponent(this, CEffectMgr::getInstance(), 2);
    AddComponent(this, CPlayerScore::getInstance(), 4);
    AddComponent(this, CItemManage::getInstance(), 5);
    AddComponent(this, CFruitManage::getInstance(), 6);
    AddComponent(this, CPlayer::getInstance(), 10);

    if (classic) {
        AddComponent(this, CPlayerLife::getInstance(), 3);
    } else {
        AddComponent(this, GetPlayTime::getInstance(), 3);
        if (GameHint* hint = GameHint::create()) {
            hint->BeginHint(g_iLevel);
            addChild(hint, 8);
        }
    }

    if (AdvScene* offer = AdvScene::create()) {
        offer->addAdvScene(3);
        addChild(offer, layout::kPopupZ);
    }

    CGameMusic::getInstance()->PlayMusic(1);
    scheduleUpdate();
    return true;
}

// --- Frame update ---

void CGameMain::update(float dt) {
    (void)dt;
    // A game that a newer one has replaced (a replay while this scene fades out) has no
    // components any more: what getInstance() answers now belongs to the newer game.
    if (g_nPause || !m_owner.isCurrent()) return;
    const bool classic = IsClassic();
    CPlayerLife* life = CPlayerLife::getInstance();
    GetPlayTime* clock = GetPlayTime::getInstance();
    CItemManage* items = CItemManage::getInstance();

    if (classic && life && life->getCurHp() >= CPlayerLife::kMaxHp) {
        g_nPause = true;
        if (ClassicEnd* end = ClassicEnd::create()) addChild(end, layout::kOverPlayZ);
    } else if (!classic && clock && clock->getGameOver()) {
        g_nPause = true;
        if (CGameEnd* end = CGameEnd::create()) addChild(end, layout::kOverPlayZ);
    } else if (items && items->getNoItem()) {
        // The grant posts "GameMain" before it returns, and that resumes play at once.
        g_nPause = true;
        GiftManage::GrantGift(items->getItemTag() + 4);
    }

    CFruitManage* fruit = CFruitManage::getInstance();
    if (!fruit) return;
    if (fruit->getShake()) {
        if (CPlayerScore* score = CPlayerScore::getInstance()) score->shakeScene();
        fruit->ToShake(false);
    }

    // One step per frame at most, so a jump past several hundreds is caught up frame by frame.
    CPlayerScore* score = CPlayerScore::getInstance();
    if (classic && score && score->getCurScore() >= m_iSpeedScore) {
        m_iSpeedScore += 100;
        fruit->changeSpeed(0.001f);
    }
}

// --- Pause button ---

void CGameMain::PauseScene(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    g_nPause = true;
    if (CPauseScene* pause = CPauseScene::create()) addChild(pause, layout::kOverPlayZ);
}

CGameMain* CGameMain::running() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->isTransition()) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* game = dynamic_cast<CGameMain*>(child)) return game;
    return nullptr;
}

bool CGameMain::pauseOnReturn() {
    // g_nPause set means something already holds the game (the offer or hint it is built
    // behind, the pause screen, an end screen); that screen brings it back, not this.
    if (g_nPause || g_bGameEnd || !m_owner.isCurrent()) return false;
    ENG_LOG("back in the foreground: the game waits behind the pause screen");
    PauseScene(nullptr);
    return true;
}

// --- Notifications ---

void CGameMain::MessageCallBack(eng::Ref* sender) {
    (void)sender;
    ENG_LOG("message call back");
    if (!g_bGameEnd && !m_bShowHint) g_nPause = false;
    if (CItemManage* items = CItemManage::getInstance()) {
        items->setNoItem(false);
        items->setUpdateItem(true);
    }
}

void CGameMain::ShowHint(eng::Ref* sender) {
    (void)sender;
    m_bShowHint = !m_bShowHint;
    ENG_LOG("pause!");
}
