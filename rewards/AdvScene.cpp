#include "rewards/AdvScene.h"

#include "app/GlobalState.h"
#include "audio/CGameMusic.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "engine/scene/sprite.h"
#include "engine/services/notification_center.h"
#include "rewards/GiftManage.h"
#include "screens/ScreenLayout.h"
#include "screens/ThisTouch.h"

namespace {
const char* const kAdvLayer = "AdvLayer";
}  // namespace

AdvScene* AdvScene::create() {
    return eng::createWith<AdvScene>();
}

bool AdvScene::init() {
    if (!Layer::init()) return false;
    m_iGiftId = 0;
    ThisTouch::getInstance()->AddTouth(this);
    return true;
}

std::string AdvScene::GiftPicture(int giftId) {
    return "BuyScene/Gift_" + std::to_string(giftId) + ".png";
}

std::vector<std::string> AdvScene::Pictures(int giftId) {
    return {GiftPicture(giftId), kBackdrop, kBuy, kCancel};
}

void AdvScene::addAdvScene(int giftId) {
    m_iGiftId = giftId;
    const eng::Size win = layout::VisibleSize();
    const eng::Vec2 centre{win.width / 2.f, win.height / 2.f};

    eng::Sprite* backdrop = eng::Sprite::create(kBackdrop);
    backdrop->setPosition(centre);
    backdrop->setScale(layout::WidthScale(win));
    addChild(backdrop, 0);

    m_pGift = eng::Sprite::create(GiftPicture(giftId));
    m_pGift->setPosition(centre);
    m_pGift->setScale(0.1f);
    addChild(m_pGift, 0);

    // The buttons sit on the picture, in its own unscaled coordinates, so they grow with it.
    ThisTouch* touch = ThisTouch::getInstance();
    const eng::Size gift = m_pGift->getContentSize();
    eng::MenuItemSprite* accept = touch->createFrameMenu(kBuy, kBuy, 0.8f);
    accept->setCallback([this](eng::Ref* sender) { BuyCurGift(sender); });
    accept->setPosition(gift.width / 2.f + 320.f, gift.height / 2.f + 85.f);
    eng::MenuItemSprite* close = touch->createFrameMenu(kCancel, kCancel, 0.8f);
    close->setCallback([this](eng::Ref* sender) { ToCancel(sender); });
    close->setClosesPopup(true);  // Escape in a window presses it
    close->setPosition(gift.width / 2.f - 370.f, gift.height / 2.f + 5.f);
    if (eng::Menu* menu = eng::Menu::create(accept, close, nullptr)) {
        menu->setPosition(0.f, 0.f);
        m_pGift->addChild(menu, layout::kMenuZ);
    }

    m_pGift->runAction(eng::ScaleTo::create(kGrowTime, 1.f));
    eng::NotificationCenter::getInstance()->addObserver(
        this, kAdvLayer, [this](eng::Ref* sender) { DelScene(sender); });
}

void AdvScene::BuyCurGift(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // For the offered gifts the grant posts "AdvLayer" first, which removes this offer (the
    // notification centre keeps the layer alive until its observer returns), then "GameMain".
    GiftManage::GrantGift(m_iGiftId);
}

void AdvScene::ToCancel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    // Only the offer of a classic play scene being set up holds the game back; a level game
    // waits for its hint, and over an end screen the game is over.
    if (!g_bGameEnd && IsClassic()) g_nPause = false;
    removeOffer();
}

void AdvScene::DelScene(eng::Ref* sender) {
    (void)sender;
    removeOffer();
}

void AdvScene::removeOffer() {
    eng::RefPtr<AdvScene> keep(this);  // a button of the offer may be what called us
    m_pGift = nullptr;
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void AdvScene::onExit() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kAdvLayer);
    Layer::onExit();
}
