#include "rewards/GiftManage.h"

#include "engine/services/notification_center.h"

GiftManage* GiftManage::s_pGiftMgr = nullptr;

GiftManage* GiftManage::getInstance() {
    if (!s_pGiftMgr) s_pGiftMgr = new GiftManage();
    return s_pGiftMgr;
}

void GiftManage::GrantGift(int giftId) {
    eng::NotificationCenter* center = eng::NotificationCenter::getInstance();
    if (giftId >= 1 && giftId <= 4) center->postNotification("AdvLayer");
    center->postNotification("GameMain");
}
