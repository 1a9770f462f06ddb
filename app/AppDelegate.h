// AppDelegate: what the engine calls once the app has launched, and when it goes to the
// background and comes back.
#pragma once

#include "engine/base/geometry.h"

// The design resolution for a window of windowW x windowH points, to be used with the
// fixed-width policy: 960 x 640 widened or heightened to the window's aspect ratio. An iPad
// always gets 960 x 640. A window without area gets 960 x 640.
eng::Size ComputeDesignResolution(float windowW, float windowH, bool isPad);

// Adds the sprite sheets of the play field (fruit, halves and bombs; juice stains and combo
// banners) to the sprite-frame cache, decoding their images on this thread. Their frames are
// named after the pictures' own files ("fruit/fruit3_2.png"), and sprites ask for them by those
// names; a sheet that cannot be read is logged and its pictures are then looked for as separate
// files. Called where a play scene is built without the loading screen before it, which
// otherwise decodes the sheets in the background (they are on its preload list).
void LoadPlayFieldSheets();

class AppDelegate {
public:
    // Called once the window is open and the director has its platform: sets up the view and
    // the design resolution from the window's size, loads the stored data and runs the main
    // menu as the first scene; nothing the menu does not show is decoded before its first
    // frame. Always reports success.
    bool applicationDidFinishLaunching();
    // A start straight into a game (--start) skips the menus: the main menu is not built, so
    // neither its music, its clock reading nor its gift offer happen before the game.
    void setOpensMenu(bool opens) { m_bOpensMenu = opens; }
    // Called before the window opens, once the resource root is set: starts decoding the
    // pictures of the main menu's first frame on threads of their own, so that they are ready
    // when applicationDidFinishLaunching builds it; for a start straight into a game, the
    // images of the play field's sheets, which GameStart reads.
    void prefetchFirstScreen() const;
    // Called when the app goes to the background (a minimised window, a hidden page, a phone
    // held upright in the browser): frame updates and drawing stop.
    void applicationDidEnterBackground();
    // Called when the app comes back to the foreground: the frame loop starts again, and a game
    // that was in play waits behind the pause screen (CGameMain::pauseOnReturn) instead of
    // throwing fruit at a player who has only just looked back.
    void applicationWillEnterForeground();

private:
    bool m_bOpensMenu = true;
};
