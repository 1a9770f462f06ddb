// Sound synthesis toolkit: sample buffers, oscillators, envelopes, noise, filters, mixing and the
// small instruments the effects and tunes are built from. Everything runs at 44.1 kHz in float,
// full scale +-1, and is deterministic (noise comes from seeded generators).
//
// Index:
//   --- Buffers ---
//   --- Oscillators and envelopes ---
//   --- Filters ---
//   --- Mixing and finishing ---
//   --- Instruments ---
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/sound.h"

namespace assetgen {

// --- Buffers ---

using Mono = std::vector<float>;

size_t toFrames(double seconds);
Mono silence(double seconds);
Sound monoSound(const Mono& m);
Sound stereoSound(const Mono& left, const Mono& right);

// --- Oscillators and envelopes ---

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midi);

// Running phase oscillator; `next(hz)` advances by one sample and returns the phase in [0, 1).
class Phase {
public:
    double next(double hz);
    double value() const { return m_phase; }

private:
    double m_phase = 0;
};

double sine(double phase);
// Band-limited sawtooth and square (polyBLEP) for phase advancing by `dt` cycles per sample.
double saw(double phase, double dt);
double square(double phase, double dt);
double triangle(double phase);

// Attack (linear), then exponential decay with time constant `decay` seconds.
double pluckEnv(double t, double attack, double decay);
// Attack, decay to sustain, release after `length` seconds (all linear).
double adsr(double t, double a, double d, double s, double r, double length);

// White noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint64_t seed) : m_rng(seed) {}
    float next() { return static_cast<float>(m_rng.uniform() * 2.0 - 1.0); }
    Rng& rng() { return m_rng; }

private:
    Rng m_rng;
};

// --- Filters ---

// RBJ biquad. Coefficients may be changed every sample for sweeps.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass, Peak };
    void set(Type type, double hz, double q, double gainDb = 0);
    float process(float x);

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// One-pole low-pass; `set(hz)` then `process`.
class OnePole {
public:
    void set(double hz);
    float process(float x);

private:
    double m_a = 1, m_y = 0;
};

// --- Mixing and finishing ---

// dst[offset + i] += src[i] * gain, growing dst when needed.
void addInto(Mono& dst, const Mono& src, size_t offset, float gain = 1.0f);
// Same, but indices wrap around a loop of dst.size() samples (dst is not grown): a note that
// rings past the end of a loop continues at its start.
void addWrapped(Mono& dst, const Mono& src, size_t offset, float gain = 1.0f);
void removeDc(Mono& m);
// Linear fade-in and fade-out at the ends (seconds).
void fadeEdges(Mono& m, double in, double out);
// Scales every channel so the peak is `peakDb` dBFS (e.g. -1).
void normalize(Sound& s, double peakDb);
// Soft saturation that keeps small signals linear.
float softClip(float x);
// Holds the sound's true peak (four times oversampled, see truePeak) at or under `ceilingDb`
// dBTP: the gain comes down smoothly just before a peak that would pass it and recovers over
// about 60 ms, the same on both channels so the stereo image stays put. A loop is limited
// around its seam. Returns how far the gain came down at most, in dB (0 when nothing passed).
double limitTruePeak(Sound& s, double ceilingDb);
// Scales the sound to `lufs` as it plays (see playedLoudness), keeping its true peak within
// `ceilingDb` dBTP with limitTruePeak and making the level up again, a few rounds until both
// hold. Returns the loudness reached, which falls short of `lufs` only when the limiter could
// not make room.
double setLoudness(Sound& s, double lufs, double ceilingDb);
// A feedback echo processed around a loop, so its tail wraps into the start as it would when the
// loop repeats: the buffer is run twice and the second pass is kept.
void loopEcho(Mono& left, Mono& right, size_t delayFrames, float feedback, float mix);

// --- Instruments ---

// Metallic chime: inharmonic partials with their own decays.
Mono bell(double hz, double seconds, double brightness = 1.0);
// Wooden mallet: a strong fundamental and a fast-dying 4th partial.
Mono marimba(double hz, double seconds);
// Plucked string (Karplus-Strong).
Mono pluck(double hz, double seconds, uint64_t seed, double brightness = 0.5);
// Round synth bass: filtered saw plus sine, short pluck envelope. `bright` from 0 (round) to 1
// opens the filter and leans on the saw, so the line is heard through its overtones on small
// speakers that cannot play its fundamental.
Mono bass(double hz, double seconds, double bright = 0.0);
// Soft pad: detuned saws through a low-pass, slow attack and release.
Mono pad(double hz, double seconds);
Mono kick(double seconds = 0.35);
Mono snare(uint64_t seed, double seconds = 0.22);
Mono hat(uint64_t seed, bool open);
Mono shaker(uint64_t seed);

}  // namespace assetgen
