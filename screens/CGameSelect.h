// CGameSelect: the mode select scene, where the player picks the level or the classic mode.
// For now only its backdrop: the home button of the classic end screen leads here.
#pragma once

#include "engine/scene/scene.h"

class CGameSelect : public eng::Scene {
public:
    // Makes and builds a new mode select scene; the caller makes it the running scene.
    static CGameSelect* CreateGameSelect();

    // Building it sets the game back to the classic mode (g_iLevel = -1).
    bool init() override;

    const char* getDescription() const override { return "CGameSelect"; }
};
