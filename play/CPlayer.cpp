#include "play/CPlayer.h"

#include "engine/core/director.h"

CPlayer* CPlayer::s_pPlayer = nullptr;

CPlayer* CPlayer::getInstance() {
    if (!s_pPlayer) {
        s_pPlayer = create();
        if (s_pPlayer) s_pPlayer->retain();
    }
    return s_pPlayer;
}

void CPlayer::DelPlayer() {
    if (!s_pPlayer) return;
    s_pPlayer->release();
    s_pPlayer = nullptr;
}

CPlayer* CPlayer::create() {
    return eng::createWith<CPlayer>();
}

bool CPlayer::init() {
    eng::Size size = eng::Director::getInstance()->getWinSize();
    return initWithColor(eng::Color4B{0, 0, 0, 0}, size.width, size.height);
}
