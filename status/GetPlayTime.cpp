#include "status/GetPlayTime.h"

GetPlayTime* GetPlayTime::create() {
    return eng::createWith<GetPlayTime>();
}

bool GetPlayTime::init() {
    if (!Layer::init()) return false;
    m_bGameOver = false;
    return true;
}
