#include "rewards/AdvScene.h"

#include "engine/services/notification_center.h"

AdvScene* AdvScene::create() {
    return eng::createWith<AdvScene>();
}

bool AdvScene::init() {
    if (!Layer::init()) return false;
    m_iGiftId = 0;
    return true;
}

void AdvScene::addAdvScene(int giftId) {
    m_iGiftId = giftId;
    eng::NotificationCenter::getInstance()->addObserver(
        this, "AdvLayer", [this](eng::Ref* sender) { DelScene(sender); });
}

void AdvScene::DelScene(eng::Ref* sender) {
    (void)sender;
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}
