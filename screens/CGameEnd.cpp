#include "screens/CGameEnd.h"

#include "app/GlobalState.h"

CGameEnd* CGameEnd::create() {
    return eng::createWith<CGameEnd>();
}

bool CGameEnd::init() {
    if (!Layer::init()) return false;
    g_bGameEnd = true;
    return true;
}
