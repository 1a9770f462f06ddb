// Index: instance / speeds and switches / throwing / hit resolution.
#include "play/CFruitManage.h"

#include <cmath>

#include "app/GlobalState.h"
#include "app/PeriodicStep.h"
#include "audio/CGameMusic.h"
#include "engine/base/log.h"
#include "engine/base/rand48.h"
#include "engine/core/director.h"
#include "engine/scene/sprite.h"
#include "items/CEffectMgr.h"
#include "levels/CLevelTask.h"
#include "play/CFruit.h"
#include "play/CPlayer.h"
#include "play/ComboReward.h"
#include "play/ObjectKind.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"

namespace {
const char* const kHitTimeKey = "HitTime";

constexpr float kWavePause = 0.5f;    // seconds between a cleared field and the next wave
constexpr float kThrowPeriod = 0.1f;  // seconds between two objects of a wave
constexpr float kMorePeriod = 3.f;    // seconds between two extra-fruit bursts

// The centre of the visible size (without the visible origin), where banners and blasts go.
eng::Vec2 ScreenCentre() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    return {visible.width / 2.f, visible.height / 2.f};
}
}  // namespace

// --- Instance ---

CFruitManage* CFruitManage::create() {
    return eng::createWith<CFruitManage>();
}

bool CFruitManage::init() {
    if (!Layer::init()) return false;
    m_pFruitArr.clear();
    m_bStopThrow = false;
    m_bWaveWait = true;
    m_bWaveDone = false;
    m_bMoreFruit = false;
    m_bComboOpen = false;
    m_bBombBounce = false;
    m_bShake = false;
    m_fBaseInterval = 0.f;
    m_fCurInterval = 0.f;
    m_iWaveSize = 1;
    m_iWaveThrown = 0;
    m_iHitCount = 1;
    m_iWaveBombs = 0;
    m_iBombsLeft = 0;
    m_iSinceBomb = 0;
    m_fThrowTick = 0.f;
    m_fWaveTick = 0.f;
    m_fMoreTick = 0.f;
    m_bNoTask = false;

    if (IsClassic()) {
        m_fCurInterval = kClassicInterval;
        m_fBaseInterval = m_fCurInterval;
    } else {
        ApplyTask(CLevelTask::getInstance()->getCurTask(g_iLevel));
    }
    scheduleUpdate();
    return true;
}

void CFruitManage::ApplyTask(const CurTask* task) {
    if (task) {
        m_bNoTask = false;
        m_iBombsLeft = task->m_iBombNum;
        m_fCurInterval = task->m_fSpeed;
    } else {
        ENG_WARN("level %d has no task record; playing at the classic speed with no bombs",
                 g_iLevel);
        m_bNoTask = true;
        m_iBombsLeft = 0;
        m_fCurInterval = kClassicInterval;
    }
    m_fBaseInterval = m_fCurInterval;
}

// --- Speeds and switches ---

// A speed in force that differs from the normal speed is the slow-fruit item's: the ramp step
// then lowers the normal speed alone, and the item restores it when it ends. Without the item
// both move together, which is the plain ramp step.
void CFruitManage::changeSpeed(float d) {
    const bool slowed = m_fCurInterval != m_fBaseInterval;
    m_fBaseInterval -= d;
    if (!slowed) m_fCurInterval = m_fBaseInterval;
}

void CFruitManage::changeFruitSpeed(float t) {
    m_fCurInterval = t;
    for (const eng::RefPtr<CFruit>& fruit : m_pFruitArr) fruit->ControlSch(t);
}

// --- Throwing ---

void CFruitManage::update(float dt) {
    // A layer whose game was replaced (a replay while its scene fades out) stands still: the
    // blade, score and lives that getInstance() answers now are the next game's.
    if (g_nPause || peek() != this) return;

    if (m_bWaveWait && PeriodicStep(m_fWaveTick, dt, kWavePause)) {
        addFruitSpeed();
        m_bWaveWait = false;
    }
    const bool throwing = !m_bWaveWait && !m_bWaveDone && !m_bStopThrow;
    if (throwing && PeriodicStep(m_fThrowTick, dt, kThrowPeriod)) addFruit();
    if (m_bMoreFruit && PeriodicStep(m_fMoreTick, dt, kMorePeriod)) ItemToAddFruit();
    if (m_pFruitArr.empty() && m_bWaveDone) {
        m_bWaveWait = true;
        m_bWaveDone = false;
    }

    CheckHit();
}

void CFruitManage::addFruitSpeed() {
    if (m_iWaveSize > 4)
        m_iWaveSize = int(eng::lrand48Game() % 4) + 3;
    else
        m_iWaveSize += 1;
}

// The order of the random draws is part of the game: the kind (one or two draws), the position
// (two), then the sideways and vertical speeds inside CreateFruit (two). A game started from the
// same seed throws the same fruit in the same places.
void CFruitManage::addFruit() {
    const int kind = AddfruitType();
    const eng::Vec2 pos = FruitPos();
    PutFruit(pos, kind);
    if (m_iWaveThrown >= m_iWaveSize) {
        m_iWaveBombs = 0;
        m_iWaveThrown = 0;
        m_bWaveDone = true;
    }
}

int CFruitManage::AddfruitType() {
    m_iWaveThrown += 1;
    m_iSinceBomb += 1;

    // 1 to 9: a fruit, or a nine that makes a bomb.
    const int a = int(eng::lrand48Game() % kClassicBomb) + 1;
    if (!isBomb(a)) return a;
    if (IsClassic()) return kClassicBomb;

    if (m_iWaveBombs <= 2 && m_iBombsLeft > 0) {
        m_iWaveBombs += 1;
        m_iSinceBomb = 0;
        m_iBombsLeft -= 1;
        return kLevelBomb;
    }
    // Once the level's bombs are used up a drawn nine still makes a bomb now and then. A level
    // without a task record has no bombs at all: its nine falls through to a fresh fruit draw.
    if (m_iSinceBomb > 15 && m_iBombsLeft <= 0 && !m_bNoTask) {
        m_iSinceBomb = 0;
        return kLevelBomb;
    }
    return int(eng::lrand48Game() % kLastFruit) + 1;
}

eng::Vec2 CFruitManage::FruitPos() {
    // Two statements: the x draw must come before the y draw.
    const long x = eng::lrand48Game() % 640 + 160;
    const long y = -(eng::lrand48Game() % 80) - 40;
    return {float(x), float(y)};
}

void CFruitManage::ItemToAddFruit() {
    const int n = int(eng::lrand48Game() % 6) + 1;
    for (int i = 0; i < n; ++i) {
        const int kind = int(eng::lrand48Game() % kLastFruit) + 1;
        const eng::Vec2 pos = FruitPos();
        PutFruit(pos, kind);
    }
}

CFruit* CFruitManage::PutFruit(const eng::Vec2& pos, int kind) {
    CFruit* fruit = CFruit::create();
    if (!fruit) {
        ENG_ERROR("CFruitManage: could not create an object of kind %d", kind);
        return nullptr;
    }
    fruit->CreateFruit(pos, kind);
    fruit->ControlSch(m_fCurInterval);
    m_pFruitArr.emplace_back(fruit);
    addChild(fruit, 0);
    return fruit;
}

// --- Hit resolution ---

// Oldest first, so the objects that have been in the air longest leave first. Only the finger's
// current point is tested: a fast swipe can pass over an object between two frames.
void CFruitManage::CheckHit() {
    CPlayer* blade = CPlayer::getInstance();
    const bool moving = blade && blade->getMove();
    const eng::Vec2 finger = blade ? blade->getPlayerPos() : eng::Vec2{};
    const bool classic = IsClassic();

    for (size_t i = 0; i < m_pFruitArr.size(); ++i) {
        CFruit* fruit = m_pFruitArr[i].get();
        eng::Sprite* sprite = fruit->getFruit();

        // One hidden object leaves per frame, and the rest of the list waits for the next.
        if (!sprite || !sprite->isVisible()) {
            const eng::RefPtr<CFruit> hold = fruit;
            m_pFruitArr.erase(m_pFruitArr.begin() + std::ptrdiff_t(i));
            removeChild(fruit, true);
            return;
        }

        const int kind = fruit->getType();
        // The axis-aligned box around the sprite as scaled and rotated now, in the coordinates
        // of the CFruit layer, which stays at the origin of the play scene.
        if (moving && sprite->getBoundingBox().containsPoint(finger)) {
            if (isBomb(kind)) {
                if (m_bBombBounce) {
                    if (!fruit->getBounch())
                        fruit->BounceBomb(getRotating(finger, sprite->getPosition()));
                    continue;
                }
                BombExplode();
                return;
            }

            if (m_bComboOpen) {
                m_iHitCount += 1;
            } else {
                m_bComboOpen = true;
                scheduleOnce([this](float elapsed) { HitTime(elapsed); }, kComboWindow,
                             kHitTimeKey);
            }
            sprite->setVisible(false);
            const eng::Vec2 pos = sprite->getPosition();
            if (CEffectMgr* effects = CEffectMgr::getInstance()) {
                effects->addEffect(kEffectHalves, kind, pos);
                effects->addEffect(kEffectStain, kind, pos);
                effects->addEffect(kEffectSpray, kind, pos);
            }
            if (CPlayerScore* score = CPlayerScore::getInstance()) score->increaseScore(1);
            continue;
        }

        // Only a falling object is dropped: at the start of its throw it is below the edge too.
        if (fruit->getSpeedY() < 0.f && sprite->getPositionY() < 0.f) {
            if (classic && !isBomb(kind)) {
                if (CPlayerLife* life = CPlayerLife::getInstance()) life->reduceHp();
                sprite->setVisible(false);
            } else {
                sprite->setVisible(false);
                CGameMusic::getInstance()->FindEffStop(kSoundBombFuse);
            }
        }
    }
}

void CFruitManage::BombExplode() {
    ToShake(true);
    if (!IsClassic()) {
        if (CPlayerScore* score = CPlayerScore::getInstance()) score->reduceScore(10);
        DelListObj();
    } else {
        DelListObj();
        m_bStopThrow = true;
    }
    // Swept-away objects leave the layer at once instead of waiting for the scene to go.
    RemoveAllFruit();
    if (CEffectMgr* effects = CEffectMgr::getInstance())
        effects->addEffect(kEffectBlast, 1, ScreenCentre());
}

void CFruitManage::RemoveAllFruit() {
    const std::vector<eng::RefPtr<CFruit>> swept = std::move(m_pFruitArr);
    m_pFruitArr.clear();
    for (const eng::RefPtr<CFruit>& fruit : swept) removeChild(fruit.get(), true);
}

void CFruitManage::DelListObj() {
    for (const eng::RefPtr<CFruit>& fruit : m_pFruitArr)
        if (eng::Sprite* sprite = fruit->getFruit()) sprite->setVisible(false);
}

void CFruitManage::HitTime(float dt) {
    (void)dt;
    if (m_bComboOpen) unschedule(kHitTimeKey);
    m_bComboOpen = false;
    addEffect();
    m_iHitCount = 1;
}

void CFruitManage::addEffect() {
    const ComboReward reward = comboReward(m_iHitCount);
    // A combo that closes after its game was replaced (a replay inside the window) pays nothing:
    // the score and effects that getInstance() answers now are the next game's.
    if (reward.tier == 0 || peek() != this) return;
    CGameMusic::getInstance()->PlayEff(reward.sound);
    if (CEffectMgr* effects = CEffectMgr::getInstance())
        effects->addEffect(kEffectBanner, reward.tier, ScreenCentre());
    if (CPlayerScore* score = CPlayerScore::getInstance()) score->increaseScore(reward.bonus);
}

float CFruitManage::getRotating(const eng::Vec2& a, const eng::Vec2& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // 0 / 0 has no arc tangent: a finger right on the bomb counts as a finger right below it.
    if (dx == 0.f && dy == 0.f) return 180.f;
    float g = std::atan(dx / dy) * 57.29578f;
    if (dy < 0.f) g = dx < 0.f ? std::fabs(g) + 180.f : 180.f - std::fabs(g);
    return g + 180.f;
}
