// GameStart: a new game of a mode, in place of whatever runs: for --start, and for the scenario
// command `start`.
#pragma once

#include <string>

namespace pelmora {

enum class StartMode {
    Menu,     // the normal start: the main menu
    Classic,  // --start classic: a classic game right after start-up
    Level,    // --start level:N: level N right after start-up
};

class GameStart {
public:
    // "classic" or "level:N" with N >= 1; what --start and the scenario command `start` take.
    static bool parse(const std::string& text, StartMode* mode, int* level);

    // Sets g_iLevel for the mode (-1 for classic, the level number for a level game) and
    // replaces the running scene by a new play scene, without a transition (the scene changes
    // at the next frame). StartMode::Menu does nothing.
    static void begin(StartMode mode, int level);
};

}  // namespace pelmora
