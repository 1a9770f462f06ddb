// GameStart: a new game of a mode, in place of whatever runs: for --start, and for the scenario
// command `start`.
#pragma once

#include "main/command_line.h"

namespace pelmora {

class GameStart {
public:
    // Sets g_iLevel for the mode (-1 for classic, the level number for a level game) and
    // replaces the running scene by a new play scene, without a transition (the scene changes
    // at the next frame). StartMode::Menu does nothing.
    static void begin(StartMode mode, int level);
};

}  // namespace pelmora
