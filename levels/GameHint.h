// GameHint: the start hint of a level-mode game, and the short message shown when a level that is
// not open yet is asked for. A new instance is made for every use.
#pragma once

#include "engine/scene/layer.h"

class GameHint : public eng::Layer {
public:
    static GameHint* create();

    // Builds the start hint; the level number is accepted but every level shows the same hint.
    void BeginHint(int level);

    const char* getDescription() const override { return "GameHint"; }
};
