#include "rewards/GameStore.h"

#include <string>

#include "audio/CGameMusic.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/scene/menu.h"
#include "records/PlayerProp.h"
#include "rewards/GiftManage.h"
#include "rewards/RewardBoard.h"
#include "screens/PopupParts.h"
#include "screens/ThisTouch.h"

namespace {

constexpr int kPictureZ = 2;
constexpr int kButtonZ = 3;
constexpr int kColumns = 3;
constexpr float kButtonDrop = 80.f;  // a buy button stands this far below its picture

}  // namespace

GameStore* GameStore::create() {
    return eng::createWith<GameStore>();
}

eng::Vec2 GameStore::ItemPlace(int item, const eng::Size& visible) {
    const int row = (item - 1) / kColumns + 1;
    const int column = (item - 1) % kColumns + 1;
    return {visible.width / 2.f - 400.f + 200.f * float(column),
            visible.height / 2.f + 330.f - 200.f * float(row)};
}

bool GameStore::init() {
    if (!Layer::init()) return false;
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    ThisTouch* touch = ThisTouch::getInstance();

    reward_board::AddBoard(this, "GameStore/Store.png");
    // Row by row, each picture followed by its button.
    for (int item = 1; item <= kItems; ++item) {
        const eng::Vec2 at = ItemPlace(item, visible);
        popup_parts::AddPicture(this, "GameStore/Prop_" + std::to_string(item) + ".png", at, 1.f,
                                kPictureZ);
        eng::MenuItemSprite* buy =
            touch->BlowCreateFrameMenu("GameStore/Buy.png", "GameStore/Buy.png", 0.6f, 0.4f);
        if (buy) {
            buy->setTag(item);
            buy->setPosition(at.x, at.y - kButtonDrop);
            buy->setCallback([this](eng::Ref* s) { BuyToProp(s); });
        }
        popup_parts::AddInOwnMenu(this, buy, kButtonZ);
    }

    reward_board::AddCloseButton(
        this, [this](eng::Ref* s) { ToCancel(s); }, kButtonZ);

    // Nothing of the mode select can be touched while the store is open.
    touch->AddTouth(this);
    return true;
}

void GameStore::BuyToProp(eng::Ref* sender) {
    // These buttons click like every other button of the game.
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    for (const eng::RefPtr<Prop>& entry : PlayerProp::getInstance()->getPlayerProp())
        ENG_LOG("id = %d, num = %d", entry->m_iPropId, entry->m_iPropNum);
    // The grant stores the new counts; its "GameMain" finds no play scene to wake here.
    GiftManage::GrantGift(button->getTag() + kGiftOfItem);
}

void GameStore::ToCancel(eng::Ref* sender) {
    (void)sender;
    CGameMusic::getInstance()->PlayEff(kSoundButton);
    eng::RefPtr<GameStore> keep(this);  // the close button being pressed is ours
    removeFromParentAndCleanup(true);
}
