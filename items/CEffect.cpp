// Index: creation / building an effect (one section per kind) / removal / fruit halves.
#include "items/CEffect.h"

#include <cstdio>

#include "app/GlobalState.h"
#include "app/PeriodicStep.h"
#include "audio/CGameMusic.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "items/CEffectMgr.h"
#include "screens/ScreenLayout.h"
#include "status/CPlayerLife.h"

namespace {

// Z-orders inside an effect.
constexpr int kZHalves = 0;
constexpr int kZStain = 1;
constexpr int kZSpray = 2;
constexpr int kZBanner = 4;
constexpr int kZIce = 5;
constexpr int kZBlast = 99;

const char* const kDeleteKey = "deleteMyself";

// Juice spray of a fruit type: green for 1-2, yellow for 3-5, red for 6-8; none above 8.
const char* SprayFile(int n) {
    if (n <= 2) return "GameEffect/Green.plist";
    if (n <= 5) return "GameEffect/Yellow.plist";
    if (n <= 8) return "GameEffect/Red.plist";
    return nullptr;
}

// Full-screen pictures (blast, frozen overlay) are stretched to the visible width.
float ScreenScale() {
    return layout::WidthScale();
}

}  // namespace

// --- Creation ---

CEffect* CEffect::create() {
    return eng::createWith<CEffect>();
}

bool CEffect::init() {
    if (!Layer::init()) return false;
    m_pParticle = nullptr;
    m_pHalf[0] = m_pHalf[1] = nullptr;
    m_iSpeedX = 5;
    m_iSpeedY = 2;
    m_fStepTime = 0.f;
    m_bOver = false;
    return true;
}

// --- Building an effect ---

void CEffect::createEff(int kind, int n, const eng::Vec2& pos) {
    char file[64];
    switch (kind) {
        case kEffectHalves: {  // fruit halves flying apart and falling
            CGameMusic::getInstance()->PlayEff(kSoundFruitBurst);
            for (int i = 0; i < 2; ++i) {
                std::snprintf(file, sizeof file, "fruit/fruit%d_%d.png", n, i + 2);
                eng::Sprite* half = eng::Sprite::createWithSpriteFrameName(file);
                if (!half) continue;
                half->setScale(1.5f);
                half->setPosition(pos);
                half->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360.f)));
                addChild(half, kZHalves);
                m_pHalf[i] = half;
            }
            // Without a right half there is nothing to fall: the effect leaves on its first frame.
            if (!m_pHalf[1]) m_bOver = true;
            scheduleUpdate();
            break;
        }
        case kEffectBanner: {  // combo banner
            CGameMusic::getInstance()->PlayEff(kSoundComboBanner);
            std::snprintf(file, sizeof file, "GameEffect/LinkHits_%d.png", n);
            if (eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName(file)) {
                banner->setPosition(pos);
                addChild(banner, kZBanner);
            }
            scheduleOnce([this](float dt) { deleteMyself(dt); }, 1.5f, kDeleteKey);
            break;
        }
        case kEffectSpray: {  // juice spray
            float life = 0.f;
            if (const char* plist = SprayFile(n)) {
                m_pParticle = eng::ParticleSystem::create(plist);
                if (m_pParticle) {
                    m_pParticle->setPosition(pos);
                    addChild(m_pParticle, kZSpray);
                    life = m_pParticle->getLife();
                }
            } else {
                ENG_WARN("effect: no juice spray for fruit type %d (types 1 to 8 have one)", n);
            }
            // An effect with nothing to show leaves like a spray whose particles never lived.
            scheduleOnce([this](float dt) { deleteMyself(dt); }, life + 1.f, kDeleteKey);
            break;
        }
        case kEffectBlast: {  // bomb blast
            // A classic game is over the moment the bomb goes off: nothing may be used any more.
            if (IsClassic()) g_bGameEnd = true;
            CGameMusic::getInstance()->PlayEff(kSoundBombBlast);
            eng::Sprite* blast = eng::Sprite::create("GameEffect/BoomBg.png");
            eng::CallFunc* end = eng::CallFunc::create([this] { DelSprite(); });
            if (!blast) {
                runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), end));
                break;
            }
            blast->setPosition(pos);
            blast->setScale(ScreenScale());
            addChild(blast, kZBlast);
            // Run by the blast sprite, a child of the effect: removing the effect ends it too.
            blast->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f),
                                                   eng::FadeOut::create(1.f), end));
            break;
        }
        case kEffectStain: {  // juice stain
            std::snprintf(file, sizeof file, "GameEffect/juice_%d.png", n);
            if (eng::Sprite* stain = eng::Sprite::createWithSpriteFrameName(file)) {
                stain->setPosition(pos);
                stain->setScale(1.5f);
                addChild(stain, kZStain);
                stain->runAction(
                    eng::Sequence::create(eng::DelayTime::create(2.f), eng::FadeOut::create(2.5f)));
            }
            scheduleOnce([this](float dt) { deleteMyself(dt); }, 5.f, kDeleteKey);
            break;
        }
        case kEffectFrost: {  // frozen-screen overlay, until the slow-fruit item ends
            if (eng::Sprite* ice = eng::Sprite::create("GameItem/IceScene.png")) {
                ice->setPosition(pos);
                ice->setScale(ScreenScale());
                addChild(ice, kZIce);
            }
            break;
        }
        default:
            ENG_WARN("effect: unknown effect kind %d, nothing shown", kind);
            break;
    }
}

// --- Removal ---

void CEffect::deleteMyself(float dt) {
    (void)dt;
    removeFromParentAndCleanup(true);
}

void CEffect::DelSprite() {
    // Only the blast of the game being played may end it: a blast that outlived its game (the
    // player replayed while it was fading) must not take the lives of the next one.
    if (IsClassic() && getParent() && getParent() == CEffectMgr::peek()) {
        if (CPlayerLife* life = CPlayerLife::peek()) life->setCurHp(CPlayerLife::kMaxHp);
    }
    removeFromParentAndCleanup(true);
}

// --- Fruit halves ---

void CEffect::update(float dt) {
    if (m_bOver) {
        removeFromParentAndCleanup(true);
        return;
    }
    if (PeriodicStep(m_fStepTime, dt, kStepTime)) PartSpeed();
}

void CEffect::PartSpeed() {
    for (int i = 0; i < 2; ++i) {
        eng::Sprite* half = m_pHalf[i];
        if (!half) continue;
        const float sideways = i == 0 ? -float(m_iSpeedX) : float(m_iSpeedX);
        half->setPosition(half->getPositionX() + sideways, half->getPositionY() - float(m_iSpeedY));
        if (i == 1 && half->getPositionY() < kHalvesGone) {
            m_bOver = true;
            removeAllChildrenWithCleanup(true);
            m_pHalf[0] = m_pHalf[1] = nullptr;
            return;
        }
    }
    ++m_iSpeedY;
}
