// CPlayer: the blade, a full-screen layer of the play scene that follows the player's finger.
#pragma once

#include "engine/scene/layer.h"

class CPlayer : public eng::LayerColor {
public:
    // The blade of the current game, made on first use and held until DelPlayer().
    static CPlayer* getInstance();
    // Forgets the current blade; the next getInstance() makes a new one.
    static void DelPlayer();
    static CPlayer* create();

    // Transparent and full-screen; the blade draws its own trail instead of a colour.
    bool init() override;

    const char* getDescription() const override { return "CPlayer"; }

private:
    static CPlayer* s_pPlayer;  // held (retained) from getInstance() until DelPlayer()
};
