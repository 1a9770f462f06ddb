/*
 * Counts misses and hides or shows one life icon for each. The count doubles as the index of the
 * next icon to hide, so reduceHp uses it before raising it and increaseHp lowers it first.
 */
#include "status/CPlayerLife.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/sprite.h"

CPlayerLife* CPlayerLife::create() {
    return eng::createWith<CPlayerLife>();
}

bool CPlayerLife::init() {
    if (!Layer::init()) return false;
    m_iCurHp = 0;

    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    for (int i = 0; i < kMaxHp; ++i) {
        m_pHpSprite[i] = eng::Sprite::create("Player/PlayerHp/PlayerHp.png");
        if (!m_pHpSprite[i]) continue;
        m_pHpSprite[i]->setPosition(visible.width - 200.f + 60.f * float(i), visible.height - 35.f);
        addChild(m_pHpSprite[i], 4);
    }
    return true;
}

void CPlayerLife::reduceHp() {
    if (m_iCurHp >= kMaxHp) return;
    ENG_DEBUG("%d", m_iCurHp);
    // setCurHp may have left the count anywhere; only a real icon is hidden.
    if (m_iCurHp >= 0 && m_pHpSprite[m_iCurHp]) m_pHpSprite[m_iCurHp]->setVisible(false);
    ++m_iCurHp;
}

void CPlayerLife::increaseHp() {
    if (m_iCurHp < 1) return;
    // With two misses the count drops to 1, and icon 1, the last one hidden, shows again.
    --m_iCurHp;
    if (m_iCurHp < kMaxHp && m_pHpSprite[m_iCurHp]) m_pHpSprite[m_iCurHp]->setVisible(true);
}
