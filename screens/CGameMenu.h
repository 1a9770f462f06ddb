// CGameMenu: the main menu, the game's first scene.
#pragma once

#include "engine/scene/scene.h"

class CGameMenu : public eng::Scene {
public:
    // Makes and builds a new main menu scene; the caller makes it the running scene.
    static CGameMenu* CreateMenu();

    bool init() override;

    const char* getDescription() const override { return "CGameMenu"; }
};
