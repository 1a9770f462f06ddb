// Pressables: what a finger could press now. The menu items and widgets of the running scene
// that a new touch on the centre of their touch area would reach, as the touch dispatch itself
// answers it (EventDispatcher::touchTargetsAt): shown with every ancestor, enabled, in the
// running scene, and not beneath a swallowing listener that would take the touch first (the
// guard a popup lays over everything under it).
//
// Scenario automation reads them to tap buttons by their picture; the back key (Escape) presses
// the topmost close button among them.
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class Node;

struct Pressable {
    Node* node = nullptr;  // the menu item or widget; weak, valid until the scene changes
    std::string image;     // resource name of its normal image; empty when it has none by name
    Vec2 centre;           // centre of the touch area, design points: where a tap presses it
    Size size;             // the touch area's extent on screen (axis-aligned), design points
};

class Pressables {
public:
    // Every menu item and touch-enabled widget that a touch at its centre would reach now,
    // topmost (drawn last) first. Empty with no running scene or during a transition.
    static std::vector<Pressable> now();
    // The resource name of a menu item's or button's normal image; empty for other nodes and
    // for images not made from a named picture.
    static std::string normalImageOf(const Node* node);
    // The back key: presses the topmost menu item marked as a popup's close button
    // (MenuItem::setClosesPopup) that a touch would reach now, as a finger would (selected,
    // unselected, activated). False, and nothing happens, when there is none.
    static bool pressTopmostCloseButton();
    // Makes the back key press the topmost close button: the director forwards the key, this
    // is what it means. Installed once the director is there, again after it was destroyed.
    static void installBackKey();
};

}  // namespace eng
