#include "status/GetPlayTime.h"

GetPlayTime* GetPlayTime::s_pTime = nullptr;

GetPlayTime* GetPlayTime::getInstance() {
    if (!s_pTime) {
        s_pTime = create();
        if (s_pTime) s_pTime->retain();
    }
    return s_pTime;
}

void GetPlayTime::DelTime() {
    if (!s_pTime) return;
    s_pTime->release();
    s_pTime = nullptr;
}

GetPlayTime* GetPlayTime::create() {
    return eng::createWith<GetPlayTime>();
}

bool GetPlayTime::init() {
    if (!Layer::init()) return false;
    m_bGameOver = false;
    return true;
}
