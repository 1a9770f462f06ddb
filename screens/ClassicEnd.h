// ClassicEnd: the screen that ends a classic game.
#pragma once

#include "engine/scene/layer.h"

class ClassicEnd : public eng::Layer {
public:
    static ClassicEnd* create();

    // Building the screen ends the game (g_bGameEnd).
    bool init() override;

    const char* getDescription() const override { return "ClassicEnd"; }
};
