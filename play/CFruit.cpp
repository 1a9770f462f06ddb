// Index: creation / frame update and steps / knock-away.
#include "play/CFruit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GlobalState.h"
#include "app/PeriodicStep.h"
#include "audio/CGameMusic.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/rand48.h"
#include "engine/core/director.h"
#include "play/ObjectKind.h"

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

// --- Creation ---

CFruit* CFruit::create() {
    return eng::createWith<CFruit>();
}

bool CFruit::init() {
    if (!Layer::init()) return false;
    initialize();
    return true;
}

void CFruit::initialize() {
    m_pFruit = nullptr;
    m_pMoveAction = nullptr;
    m_bBounch = false;
    m_iType = 0;
    m_fMoveTime = 0.025f;
    m_fMoveTick = 0.f;
    m_fBounceTick = 0.f;
    m_fBounceAngle = 0.f;
    m_fBounceSpeed = 20.f;
    m_fSpeedX = 0.f;
    m_fSpeedY = 20.f;
}

void CFruit::CreateFruit(const eng::Vec2& pos, int kind) {
    CGameMusic::getInstance()->PlayEff(isBomb(kind) ? kSoundBombFuse : kSoundThrowFruit);
    m_iType = kind;

    char file[32];
    std::snprintf(file, sizeof file, "fruit/fruit%d_1.png", kind);
    m_pFruit = eng::Sprite::createWithSpriteFrameName(file);
    if (m_pFruit) {
        m_pFruit->setScale(1.5f);
        m_pFruit->setPosition(pos);
        addChild(m_pFruit);
        m_pFruit->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360.f)));
    }

    // Both draws are made whatever happens above, so the sequence of the game's random numbers
    // never depends on the art.
    const long sideways = eng::lrand48Game();
    const float halfWidth = eng::Director::getInstance()->getVisibleSize().width / 2.f;
    m_fSpeedX = pos.x <= halfWidth ? float(sideways % 5 + 1) : float(-(sideways % 5) - 1);
    m_fSpeedY = float(22 + eng::lrand48Game() % 2);

    scheduleUpdate();
}

// --- Frame update and steps ---

void CFruit::update(float dt) {
    // Paused: the move already running finishes and the spin goes on (engine actions), but no
    // new step starts.
    if (g_nPause) return;

    if (PeriodicStep(m_fMoveTick, dt, m_fMoveTime)) FruitMove();
    if (m_bBounch && PeriodicStep(m_fBounceTick, dt, kBounceStepTime)) BounceMove();
}

void CFruit::FruitMove() {
    // Near the top the speed loses 0.2 a step, worked out in double precision: 0.2 stored as a
    // float is a hair above 0.2, so the last step before the turn leaves a tiny positive speed
    // (one more gentle step up) instead of exactly 0.
    if (m_fSpeedY > 0.f && m_fSpeedY <= 1.f)
        m_fSpeedY = float(double(m_fSpeedY) - 0.2);
    else
        m_fSpeedY -= 0.5f;

    if (!m_pFruit) return;
    // Moves add up: a new step does not stop one that is still running. An interval of 0 or
    // less (the classic ramp has no floor) makes a move that completes at once.
    m_pMoveAction = eng::MoveBy::create(std::max(m_fMoveTime, 0.f), {m_fSpeedX, m_fSpeedY});
    m_pFruit->runAction(m_pMoveAction.get());
}

// --- Knock-away ---

eng::Vec2 CFruit::BounceDirection(float angle) {
    if (!std::isfinite(angle)) return {0.f, 1.f};
    // angle is a bearing in degrees, clockwise from straight up, pointing from the bomb back at
    // the finger. The flight goes the opposite way: bearing b = angle - 180, direction
    // (sin b, cos b), which is (cos, sin) of 270 - angle degrees counter-clockwise from +x.
    const float theta = (270.f - angle) * kPi / 180.f;
    return {std::cos(theta), std::sin(theta)};
}

void CFruit::BounceBomb(float angle) {
    m_bBounch = true;
    m_fBounceAngle = angle;
    if (m_pFruit && m_pMoveAction) m_pFruit->stopAction(m_pMoveAction.get());
}

void CFruit::BounceMove() {
    if (!m_pFruit) return;
    const eng::Vec2 step = BounceDirection(m_fBounceAngle) * m_fBounceSpeed;
    m_pFruit->runAction(eng::Sequence::create(eng::MoveBy::create(0.001f, step),
                                              eng::CallFunc::create([this] { SetVisible(); })));
}

void CFruit::SetVisible() {
    if (!m_pFruit) return;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 p = m_pFruit->getPosition();
    if (p.x < 0.f || p.x > visible.width || p.y < 0.f || p.y > visible.height) {
        m_pFruit->setVisible(false);
        CGameMusic::getInstance()->FindEffStop(kSoundBombFuse);
    }
}
