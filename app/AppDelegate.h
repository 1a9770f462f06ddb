// AppDelegate: what the engine calls once the app has launched, and when it goes to the
// background and comes back.
#pragma once

#include "engine/base/geometry.h"

// The design resolution for a window of windowW x windowH points, to be used with the
// fixed-width policy: 960 x 640 widened or heightened to the window's aspect ratio. An iPad
// always gets 960 x 640. A window without area gets 960 x 640.
eng::Size ComputeDesignResolution(float windowW, float windowH, bool isPad);

class AppDelegate {
public:
    // Called once the window is open and the director has its platform: sets up the view and
    // the design resolution from the window's size, loads the stored data and runs the main
    // menu as the first scene. Always reports success.
    bool applicationDidFinishLaunching();
    // Called when the app goes to the background: frame updates and drawing stop, nothing else.
    void applicationDidEnterBackground();
    // Called when the app comes back to the foreground: the frame loop starts again.
    void applicationWillEnterForeground();
};
