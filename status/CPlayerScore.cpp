#include "status/CPlayerScore.h"

#include "app/GlobalState.h"

CPlayerScore* CPlayerScore::s_pScore = nullptr;

CPlayerScore* CPlayerScore::getInstance() {
    if (!s_pScore) {
        s_pScore = create();
        if (s_pScore) s_pScore->retain();
    }
    return s_pScore;
}

void CPlayerScore::DelScore() {
    if (!s_pScore) return;
    s_pScore->release();
    s_pScore = nullptr;
}

CPlayerScore* CPlayerScore::create() {
    return eng::createWith<CPlayerScore>();
}

bool CPlayerScore::init() {
    if (!Layer::init()) return false;
    m_iCurScore = 0;
    return true;
}

void CPlayerScore::increaseScore(int points) {
    m_iCurScore += g_iCurTime * points;
}

void CPlayerScore::shakeScene() {}
