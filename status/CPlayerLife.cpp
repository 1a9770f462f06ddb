#include "status/CPlayerLife.h"

CPlayerLife* CPlayerLife::s_pPlayerLife = nullptr;

CPlayerLife* CPlayerLife::getInstance() {
    if (!s_pPlayerLife) {
        s_pPlayerLife = create();
        if (s_pPlayerLife) s_pPlayerLife->retain();
    }
    return s_pPlayerLife;
}

void CPlayerLife::DelPlayerLife() {
    if (!s_pPlayerLife) return;
    s_pPlayerLife->release();
    s_pPlayerLife = nullptr;
}

CPlayerLife* CPlayerLife::create() {
    return eng::createWith<CPlayerLife>();
}

bool CPlayerLife::init() {
    if (!Layer::init()) return false;
    m_iCurHp = 0;
    return true;
}
