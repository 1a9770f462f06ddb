#include "play/CFruitManage.h"

CFruitManage* CFruitManage::s_pFruitMgr = nullptr;

CFruitManage* CFruitManage::getInstance() {
    if (!s_pFruitMgr) {
        s_pFruitMgr = create();
        if (s_pFruitMgr) s_pFruitMgr->retain();
    }
    return s_pFruitMgr;
}

void CFruitManage::DelMgr() {
    if (!s_pFruitMgr) return;
    s_pFruitMgr->release();
    s_pFruitMgr = nullptr;
}

CFruitManage* CFruitManage::create() {
    return eng::createWith<CFruitManage>();
}

bool CFruitManage::init() {
    if (!Layer::init()) return false;
    m_fCurInterval = 0.02f;
    m_fBaseInterval = m_fCurInterval;
    return true;
}

void CFruitManage::changeSpeed(float d) {
    m_fCurInterval -= d;
    m_fBaseInterval = m_fCurInterval;
}
