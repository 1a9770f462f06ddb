// Integrated loudness as EBU R128 measures it (ITU-R BS.1770): each channel through the
// K-weighting filter (a high shelf for the head's effect, a high-pass for what the ear hardly
// hears), mean square over 400 ms blocks overlapping by 75 %, blocks under -70 LUFS dropped,
// then blocks more than 10 LU under the mean of the rest dropped, and the mean of what is left.
//
// The generator sets every sound to a loudness with it, and the tests measure the decoded files
// with it, so both speak of the same figure.
#pragma once

#include <cstddef>
#include <optional>

#include "tools/assetgen/sound.h"

namespace assetgen {

// LUFS of `frames` interleaved frames of `channels` channels (1 or 2, weighted 1 each) at
// `rate`; nullopt for silence (no block passes the gates). A sound shorter than one block counts
// as followed by silence up to 400 ms, as it is heard in a quiet room.
std::optional<double> integratedLoudness(const float* samples, size_t frames, int channels,
                                         int rate);

// The loudness of a sound as the game plays it: a mono sound goes to both speakers, so it is
// measured as two equal channels (3 LU above the one-channel figure).
std::optional<double> playedLoudness(const Sound& sound);

}  // namespace assetgen
