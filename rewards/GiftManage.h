// GiftManage: the gift catalogue and the operation that grants a gift to the player.
#pragma once

#include "engine/base/ref.h"

class GiftManage : public eng::Ref {
public:
    // The one catalogue of the process, made on first use and never destroyed.
    static GiftManage* getInstance();

    // Gives gift giftId to the player, then tells the open screens: "AdvLayer" for the gifts of
    // the gift offers (1 to 4) so that they close, and always "GameMain" so that a paused game
    // goes on and the item bar refreshes its counts.
    static void GrantGift(int giftId);

private:
    GiftManage() = default;

    static GiftManage* s_pGiftMgr;
};
