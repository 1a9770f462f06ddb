// StateDump: the state of the running game as one line of JSON, for the headless `dump`.
//
// Fields, in this order (none is ever renamed; later subsystems add theirs through
// eng::StateFields, written after these in their order of registration):
//   frame    frames run so far
//   time     seconds of game time so far
//   scene    the game class at the running scene or among its direct children ("CGameMain");
//            "transition" while a transition runs; the scene's own class when no game class is
//            there; null with no scene
//   nodes    the class names of every game-class node of the running scene, depth first in
//            draw order (children below z 0, the node, the other children)
//   globals  {g_iLevel, g_nPause, g_bGameEnd, g_iCurTime}
//   design   {w, h}: the design size
//   visible  {x, y, w, h}: the visible origin and size
//   store    every key of the settings store with its value
// Floats are written with the shortest digits that read back as the same float.
#pragma once

#include <string>

#include "engine/base/state_fields.h"

namespace eng {
class Node;
class Scene;
}  // namespace eng

namespace pelmora {

class StateDump {
public:
    // The whole dump of the running game.
    static std::string write();

    // The "scene" field for `scene` (null scene: empty string).
    static std::string sceneName(const eng::Scene* scene);
    // A float as its shortest round-trip digits; null when it is not finite.
    static void writeFloat(eng::JsonWriter& writer, double value);
    // The members "x", "y", "w" and "h" of the object being written: a rectangle in design
    // points (the visible area, a node's box, a button's touch area).
    static void writeRect(eng::JsonWriter& writer, double x, double y, double w, double h);
};

}  // namespace pelmora
