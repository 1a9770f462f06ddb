// PeriodicStep: the game's timed logic. A frame update adds its frame time to a float tick; when
// the tick reaches the period the step runs once and the tick goes back to 0.
//
// Back to 0, not reduced by the period: a step fires at most once per frame however long the
// frame was, and the game keeps its own timing. At 60 frames a second a period above 1/60 s and
// up to 2/60 s gives one step every second frame, and a period of 0 or less one step per frame.
// Reducing the tick instead would catch up on lost time and throw, move and fade faster than
// the game does.
//
// "Reaches" allows for the rounding of the float sum: sixty frames of 1/60 s add up to a hair
// under 1, and a strict test would count a second of the level clock or of a buff every 61st
// frame, so a 60-second level would last 61. The allowance is a ten-thousandth of the period,
// far below a frame, so it only decides sums that are the period up to rounding.
#pragma once

inline constexpr float kPeriodicStepRounding = 1e-4f;

// Adds dt to tick; true when the step is due, and then tick is back at 0.
inline bool PeriodicStep(float& tick, float dt, float period) {
    tick += dt;
    if (!(tick >= period - period * kPeriodicStepRounding)) return false;
    tick = 0.f;
    return true;
}
