// The global play state every screen reads or writes. Main thread only; never saved.
#pragma once

extern int g_iLevel;     // 0 or less: classic mode; above 0: the level being played
extern bool g_nPause;    // play is paused: every per-frame step of the play field does nothing
extern bool g_bGameEnd;  // the current game has ended (end screen up, or a classic bomb blew)
extern int g_iCurTime;   // score multiplier: 1, or 2 while the double-score item runs

// The game being played (or about to be built) is a classic one, not a level.
inline bool IsClassic() {
    return g_iLevel <= 0;
}

// Puts the four values back to their start-of-process values (tests start each case fresh).
void ResetGlobalState();
