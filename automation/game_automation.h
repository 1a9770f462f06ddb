// GameAutomation: what the game adds to the engine's automation. The state dump's game fields
// (play, level, buttons, end, clock) are read by a headless scenario and by the web page alike;
// the game's scenario commands (autoplay, the scene commands, time) only exist where a script runs.
#pragma once

namespace pelmora {

class ScriptRunner;

class GameAutomation {
public:
    // Once at start-up, by every executable that dumps the state.
    static void installStateFields();
    // Once per runner, after it is made and before its script is loaded (loading checks the
    // commands against those registered).
    static void installCommands(ScriptRunner& runner);
};

}  // namespace pelmora
