// CGameEnd: the screen that ends a level-mode game when the level clock has run out.
#pragma once

#include "engine/scene/layer.h"

class CGameEnd : public eng::Layer {
public:
    static CGameEnd* create();

    // Building the screen ends the game (g_bGameEnd).
    bool init() override;

    const char* getDescription() const override { return "CGameEnd"; }
};
