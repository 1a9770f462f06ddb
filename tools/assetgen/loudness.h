// Loudness and peaks of a sound.
//
// Integrated loudness as EBU R128 measures it (ITU-R BS.1770): each channel through the
// K-weighting filter (a high shelf for the head's effect, a high-pass for what the ear hardly
// hears), mean square over 400 ms blocks overlapping by 75 %, blocks under -70 LUFS dropped,
// then blocks more than 10 LU under the mean of the rest dropped, and the mean of what is left.
//
// True peak as BS.1770 measures it: the signal oversampled four times, so the peaks between two
// samples, which a sound card's reconstruction filter brings back, are counted too. Lossy coding
// raises them above the sample peaks it was given, most of all on dense, clipped sounds.
//
// The generator sets every sound's loudness and true peak with these, and the tests measure the
// decoded files with them, so both speak of the same figures.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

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

// The loudest 400 ms block (momentary loudness), in LUFS; nullopt for silence. Short sounds are
// padded as integratedLoudness pads them.
std::optional<double> maxMomentaryLoudness(const float* samples, size_t frames, int channels,
                                           int rate);

// Largest magnitude of any sample, linear (1 = full scale).
double samplePeak(const float* samples, size_t frames, int channels);

// For every frame i, the largest magnitude over the channels of the four-times oversampled
// signal from frame i up to frame i + 1 (the sample itself and the three points after it).
// `wrap` treats the sound as a loop, so the peaks across its seam are those heard when it
// repeats; otherwise it is taken to be silent before and after.
std::vector<float> truePeakPerFrame(const float* samples, size_t frames, int channels, bool wrap);
// The largest of those, linear: the true peak.
double truePeak(const float* samples, size_t frames, int channels, bool wrap = false);

// Decibels of a linear magnitude; -inf for 0.
double toDb(double linear);

}  // namespace assetgen
