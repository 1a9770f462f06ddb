// CGameMenu: the main menu, the game's first scene. The title slides in from above; the big start
// button leads on to the mode select, the exit button closes the game, and a gift offer for gift 3
// covers the menu when it is shown. Each build asks the clock for the time and starts the menu
// music.
#pragma once

#include <string>
#include <vector>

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

    // Every picture the menu shows on its first frame, its gift offer's included, for the
    // launch to decode while the window opens (TextureCache::prefetch).
    static std::vector<std::string> FirstFramePictures();

    static constexpr float kTitleSlideTime = 2.f;  // seconds for the title to come down
    static constexpr int kLoadingZ = 6;     // the loading layer lies over the menu's buttons (5)
    static constexpr int kOfferedGift = 3;  // the gift the menu's offer shows
    static constexpr const char* kBackground = "GameMenu/GameMenuBg.png";
    static constexpr const char* kTitle = "GameMenu/MenuTitle.png";
    static constexpr const char* kStart = "GameMenu/GameState.png";
    static constexpr const char* kExit = "GameMenu/GameExit.png";
    static constexpr const char* kSettings = "GameMenu/Settle.png";

private:
    void PictureMgr();
};
