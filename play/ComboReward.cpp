/*
 * Tests the highest tier first, so 6 hits pay tier 2 and 2 nothing.
 */
#include "play/ComboReward.h"

#include "audio/CGameMusic.h"

ComboReward comboReward(int hits) {
    if (hits >= 7) return {3, 20, kSoundComboUnbelievable};
    if (hits >= 5) return {2, 10, kSoundComboPerfect};
    if (hits >= 3) return {1, 5, kSoundComboGreat};
    return {};
}
