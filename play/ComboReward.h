// ComboReward: what a combo pays when its window closes, by the number of fruit cut inside it.
// The fruit layer pays it and the autoplayer weighs its swipes with it.
#pragma once

struct ComboReward {
    int tier = 0;   // 0: no reward; 1 "great" (3 or 4 fruit), 2 "perfect" (5 or 6), 3
                    // "unbelievable" (7 or more): also the banner effect's number
    int bonus = 0;  // points added, times the score multiplier: 5, 10 or 20
    int sound = 0;  // the call-out effect to play; 0 with no reward
};

ComboReward comboReward(int hits);
