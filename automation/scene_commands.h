// SceneCommands: the scenario commands that act on the running scene as a player would, and the
// dump field that says what can be pressed.
//
//   press IMAGE [N]        taps the centre of the N-th (default first, counted topmost first)
//                          button, menu item or widget on screen that a touch would reach now
//                          and whose normal image is the resource IMAGE; with none, the script
//                          stops with exit status 3 and a line naming IMAGE (and saying so when
//                          it lies wholly outside the visible area) and every image pressable now
//   key escape|f11|f3      the key as a window sends it (the back key, full screen, the stats
//                          readout), delivered at the next frame
//   start classic|level:N  replaces the running scene by a new play scene of that mode (as
//                          --start does), at the next frame and without a transition
//
// Dump field:
//   buttons  every pressable thing on screen (its touch area at least partly inside the
//            visible area), topmost first: [{image, x, y, w, h}, ...], x and y the
//            centre of its touch area and w and h its size in design points; image is null for
//            one whose normal image has no resource name
#pragma once

#include <vector>

#include "engine/ui/pressables.h"

namespace pelmora {

class ScriptRunner;

class SceneCommands {
public:
    // Adds press, key and start to the runner's language.
    static void install(ScriptRunner& runner);
    // Registers the "buttons" field with eng::StateFields.
    static void installStateFields();

    // Whether the pressable's touch area lies at least partly inside the visible area: a finger
    // on the screen can reach it. A page of a page view that is not shown lies outside.
    static bool isOnScreen(const eng::Pressable& pressable);
    // eng::Pressables::now() less those wholly off screen, topmost first.
    static std::vector<eng::Pressable> onScreenPressables();
};

}  // namespace pelmora
