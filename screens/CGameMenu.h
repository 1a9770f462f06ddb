// CGameMenu: the main menu, the game's first scene. The title slides in from above; the big start
// button leads on to the mode select, the exit button closes the game, and a gift offer for gift 3
// covers the menu when it is shown. Each build asks the clock for the time and starts the menu
// music.
#pragma once

#include "engine/scene/scene.h"

class CGameMenu : public eng::Scene {
public:
    // Makes and builds a new main menu scene; the caller makes it the running scene.
    static CGameMenu* CreateMenu();

    bool init() override;

    // Start: clicks, hides itself (so a second press cannot start twice) and moves on.
    void GameState(eng::Ref* sender);
    // Exit: clicks and ends the main loop.
    void GameExit(eng::Ref* sender);
    // Settings: clicks and opens the sound settings.
    void GameSelect(eng::Ref* sender);

    const char* getDescription() const override { return "CGameMenu"; }

    static constexpr float kTitleSlideTime = 2.f;  // seconds for the title to come down
    static constexpr int kLoadingZ = 6;  // the loading layer lies over the menu's buttons (5)

private:
    void PictureMgr();
};
