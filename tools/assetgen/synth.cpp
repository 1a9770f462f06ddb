// Index: buffers / oscillators and envelopes / filters / mixing and finishing / instruments.
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/loudness.h"

namespace assetgen {

// --- Buffers ---

size_t toFrames(double seconds) {
    // Negative durations count as zero, because a negative value cast to the unsigned size would
    // become a huge length. The product is rounded to the nearest frame: at 44.1 kHz, 0.0015 s is
    // 66.15 and gives 66.
    return static_cast<size_t>(std::lround(std::max(0.0, seconds) * kSampleRate));
}

Mono silence(double seconds) {
    return Mono(toFrames(seconds), 0.0f);
}

Sound monoSound(const Mono& m) {
    Sound s;
    s.channels = 1;
    s.samples = m;
    return s;
}

Sound stereoSound(const Mono& left, const Mono& right) {
    Sound s;
    s.channels = 2;
    // The longer side sets the length and the shorter one is filled up with silence. Left samples
    // land on even indices, right ones on odd.
    const size_t n = std::max(left.size(), right.size());
    s.samples.assign(n * 2, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        s.samples[2 * i] = i < left.size() ? left[i] : 0.0f;
        s.samples[2 * i + 1] = i < right.size() ? right[i] : 0.0f;
    }
    return s;
}

// --- Oscillators and envelopes ---

double noteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

double Phase::next(double hz) {
    // The phase before the step is returned, so the first call gives 0. Subtracting the floor
    // keeps the fraction even when a step is longer than a cycle.
    const double p = m_phase;
    m_phase += hz / kSampleRate;
    m_phase -= std::floor(m_phase);
    return p;
}

double sine(double phase) {
    return std::sin(2.0 * M_PI * phase);
}

namespace {

// Correction for an upward jump of height 2 at the phase wrap, not zero only within one step `dt`
// on either side of it. At t = 0 it is -1, so saw(0) becomes -1 + 1 = 0, the middle of the jump,
// instead of a hard step.
double polyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

}  // namespace

double saw(double phase, double dt) {
    return 2.0 * phase - 1.0 - polyBlep(phase, dt);
}

double square(double phase, double dt) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    // The square jumps up at phase 0 and down at 0.5. The correction is therefore added for the
    // first edge, then subtracted with the phase shifted by half a cycle for the second.
    v += polyBlep(phase, dt);
    v -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
    return v;
}

double triangle(double phase) {
    return 1.0 - 4.0 * std::fabs(phase - 0.5);
}

double pluckEnv(double t, double attack, double decay) {
    if (t < 0) return 0;
    // With a zero attack this line is never taken, so nothing is divided by zero. At t = attack
    // both formulas give 1, and the curve has no step.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double adsr(double t, double a, double d, double s, double r, double length) {
    if (t < 0) return 0;
    double v;
    if (t < a)
        v = t / a;
    else if (t < a + d)
        v = 1.0 - (1.0 - s) * (t - a) / d;
    else
        v = s;
    // The release scales whatever level the stages above give, so a note that ends during its
    // attack or decay fades from there without a jump. With s = 0.55, r = 0.05 and length = 1, the
    // value at t = 1.025 is 0.55 * 0.5 = 0.275.
    if (t > length) v *= std::max(0.0, 1.0 - (t - length) / r);
    return v;
}

// --- Filters ---

void Biquad::set(Type type, double hz, double q, double gainDb) {
    // The clamp keeps the corner above zero and below half the sample rate, also when a caller
    // sweeps it from a high note. `q` must not be zero, as it divides below.
    hz = std::clamp(hz, 10.0, 0.45 * kSampleRate);
    const double w0 = 2.0 * M_PI * hz / kSampleRate;
    const double c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
    double b0, b1, b2, a0, a1, a2;
    switch (type) {
        case Type::LowPass:
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::HighPass:
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha;
            a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Type::Peak:
        default: {
            // Divided by 40, not 20, because A works twice: it multiplies in the numerator and
            // divides in the denominator, so the gain at the centre is A * A. For +6 dB, A is
            // about 1.41 and the gain about 2.
            const double A = std::pow(10.0, gainDb / 40.0);
            b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A;
            a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
            break;
        }
    }
    // Dividing by a0 here spares `process` a division. The stored samples are left alone, so a
    // sweep carries on from the running signal instead of restarting.
    m_b0 = b0 / a0, m_b1 = b1 / a0, m_b2 = b2 / a0, m_a1 = a1 / a0, m_a2 = a2 / a0;
}

float Biquad::process(float x) {
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    // The older values must be moved first; the other way round, both history slots would hold the
    // newest sample.
    m_x2 = m_x1, m_x1 = x, m_y2 = m_y1, m_y1 = y;
    return static_cast<float>(y);
}

void OnePole::set(double hz) {
    // Share of the distance to the input covered in each sample. At 3500 Hz it is 1 - exp(-0.499),
    // about 0.39; a filter that was never set has 1 and passes its input through.
    m_a = 1.0 - std::exp(-2.0 * M_PI * std::clamp(hz, 1.0, 0.49 * kSampleRate) / kSampleRate);
}

float OnePole::process(float x) {
    m_y += m_a * (x - m_y);
    return static_cast<float>(m_y);
}

// --- Mixing and finishing ---

void addInto(Mono& dst, const Mono& src, size_t offset, float gain) {
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

void addWrapped(Mono& dst, const Mono& src, size_t offset, float gain) {
    const size_t n = dst.size();
    if (n == 0) return;
    // A source longer than the loop goes round more than once and adds onto itself. The empty
    // check above also guards this modulo.
    for (size_t i = 0; i < src.size(); ++i) dst[(offset + i) % n] += src[i] * gain;
}

void removeDc(Mono& m) {
    if (m.empty()) return;
    double sum = 0;
    for (float v : m) sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(m.size()));
    for (float& v : m) v -= mean;
}

void fadeEdges(Mono& m, double in, double out) {
    const size_t fin = std::min(toFrames(in), m.size());
    const size_t fout = std::min(toFrames(out), m.size());
    // The very first sample becomes 0 and the last one does too in the loop below. A zero fade
    // length skips its loop, so there is no division by zero; fades that overlap in a short buffer
    // multiply.
    for (size_t i = 0; i < fin; ++i) m[i] *= static_cast<float>(i) / static_cast<float>(fin);
    for (size_t i = 0; i < fout; ++i)
        m[m.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fout);
}

void normalize(Sound& s, double peakDb) {
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    // Silence is left as it is, since no gain could bring it to the peak.
    if (peak <= 0) return;
    const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& v : s.samples) v *= gain;
}

float softClip(float x) {
    const float a = std::fabs(x);
    if (a < 0.6f) return x;
    // The tanh starts with slope 1, so value and slope both meet the straight part at 0.6, and the
    // result levels off towards 1. An input of 1.0 gives 0.6 + 0.4 * tanh(1), about 0.90.
    const float y = 0.6f + 0.4f * std::tanh((a - 0.6f) / 0.4f);
    return x < 0 ? -y : y;
}

double limitTruePeak(Sound& s, double ceilingDb) {
    const size_t n = s.frames();
    if (n == 0) return 0;
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    constexpr double kLookaheadSeconds = 0.0015, kReleaseSeconds = 0.06;
    const size_t look = std::max<size_t>(1, toFrames(kLookaheadSeconds));
    // Share of the way back to full gain covered in each frame, for a time constant of
    // `kReleaseSeconds`.
    const double release = 1.0 - std::exp(-1.0 / (kReleaseSeconds * s.rate));
    const auto channels = static_cast<size_t>(s.channels);
    double reductionDb = 0;  // the deepest cut of each pass, added up
    // The gain changes the shape of the waveform a little around each peak it holds, and with
    // it the peaks between the samples: a second or third pass catches what the first left.
    for (int pass = 0; pass < 4; ++pass) {
        // Measured anew in every pass, because the previous pass has changed the samples. If the
        // first measurement is already under the ceiling, no gain is applied here and no reduction
        // is counted.
        const std::vector<float> peaks = truePeakPerFrame(s.samples.data(), n, s.channels, s.loop);
        double worst = 0;
        for (float p : peaks) worst = std::max(worst, static_cast<double>(p));
        if (worst <= ceiling) break;
        // Gain each frame needs, then the smallest gain needed within the look-ahead, then the
        // release, then an average over the look-ahead: the gain has reached what a peak needs
        // when the peak arrives. Frames before the start read as silence (gain 1); a loop
        // reads round its seam. Indices run from -look so the average is defined from frame 0.
        auto needed = [&](long long i) {
            const auto len = static_cast<long long>(n);
            if (i < 0 || i >= len) {
                if (!s.loop) return 1.0;
                i = ((i % len) + len) % len;
            }
            const double p = peaks[static_cast<size_t>(i)];
            return p > ceiling ? ceiling / p : 1.0;
        };
        const size_t span = n + look;  // index k stands for frame k - look
        std::vector<double> held(span);
        for (size_t k = 0; k < span; ++k) {
            const long long frame = static_cast<long long>(k) - static_cast<long long>(look);
            double g = 1.0;
            for (size_t j = 0; j < look; ++j)
                g = std::min(g, needed(frame + static_cast<long long>(j)));
            // The smallest gain needed by this frame and the look - 1 frames after it, so a cut
            // begins before the peak that asks for it.
            held[k] = g;
        }
        // Release: a loop is run round twice, so its start recovers from its end.
        double level = 1.0;
        for (int round = 0; round < (s.loop ? 2 : 1); ++round)
            for (size_t k = 0; k < span; ++k) {
                // The gain drops at once to what is held but rises only by the release share. It
                // can never exceed the held value, which the averaging below depends on.
                level = std::min(held[k], level + (1.0 - level) * release);
                // Only the last round writes back: the first round of a loop just finds the level
                // to start from, and the second still needs the unreleased values.
                if (round + 1 == (s.loop ? 2 : 1)) held[k] = level;
            }
        double sum = 0, deepest = 1.0;
        for (size_t k = 0; k < look; ++k) sum += held[k];
        for (size_t i = 0; i < n; ++i) {
            // Each of the `look` values in this window looked ahead far enough to see frame i, so
            // none is above the gain that frame needs, and neither is their average. The running
            // sum avoids adding the whole window for every frame.
            sum += held[i + look] - held[i];  // the window of frames i - look + 1 to i
            const double gain = sum / static_cast<double>(look);
            deepest = std::min(deepest, gain);
            for (size_t c = 0; c < channels; ++c)
                s.samples[i * channels + c] =
                    static_cast<float>(s.samples[i * channels + c] * gain);
        }
        // A gain of 0.5 adds about 6.02 dB. The deepest cuts of two passes may fall on different
        // frames, so the total is an upper bound for these passes.
        reductionDb -= 20.0 * std::log10(deepest);
    }
    // What is left over after the passes is a hair's breadth; scale it away.
    const double left = truePeak(s.samples.data(), n, s.channels, s.loop);
    if (left > ceiling) {
        const auto g = static_cast<float>(ceiling / left);
        for (float& v : s.samples) v *= g;
        reductionDb -= 20.0 * std::log10(g);
    }
    return reductionDb;
}

double setLoudness(Sound& s, double lufs, double ceilingDb) {
    double reached = -HUGE_VAL;
    for (int round = 0; round < 8; ++round) {
        const std::optional<double> now = playedLoudness(s);
        // Without a measured loudness there is no gain to work out, so the samples stay as they
        // are at this point.
        if (!now) return -HUGE_VAL;
        const auto gain = static_cast<float>(std::pow(10.0, (lufs - *now) / 20.0));
        for (float& v : s.samples) v *= gain;
        // Zero means the limiter left the samples alone, so the gain just applied stands and needs
        // no new measurement.
        if (limitTruePeak(s, ceilingDb) == 0) return lufs;
        reached = playedLoudness(s).value_or(-HUGE_VAL);
        // Limiting took some loudness away. Within 0.05 of the target is close enough; otherwise
        // the next round raises the level again, for at most eight rounds.
        if (reached >= lufs - 0.05) return reached;
    }
    return reached;
}

void loopEcho(Mono& left, Mono& right, size_t delayFrames, float feedback, float mix) {
    const size_t n = std::min(left.size(), right.size());
    if (n == 0 || delayFrames == 0) return;
    std::vector<float> dl(delayFrames, 0.0f), dr(delayFrames, 0.0f);
    Mono outL(n), outR(n);
    OnePole toneL, toneR;  // each repeat a little darker, like a tape echo
    toneL.set(3500);
    toneR.set(3500);
    size_t idx = 0;
    // Delay lines, filters and `idx` carry over from the first pass, so the second starts with the
    // echoes of the loop's end already sounding. The inputs must stay unchanged until both passes
    // are done.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const float el = dl[idx], er = dr[idx];
            // The input enters the left line only, as a mono mix, and each line feeds the other,
            // so repeats change sides. A click sounds left after one delay, right after two,
            // scaled by `feedback`, and left again after three, scaled by its square.
            dl[idx] = toneL.process(0.5f * (left[i] + right[i]) + er * feedback);
            dr[idx] = toneR.process(el * feedback);
            idx = (idx + 1) % delayFrames;
            outL[i] = left[i] + mix * el;
            outR[i] = right[i] + mix * er;
        }
    }
    // Both sides come out with the length of the shorter one.
    left = std::move(outL);
    right = std::move(outR);
}

// --- Instruments ---

Mono bell(double hz, double seconds, double brightness) {
    struct Partial {
        double ratio, amp, decay;
    };
    const Partial partials[] = {
        {1.0, 1.0, 0.42},
        {2.0, 0.45, 0.3},
        {2.76, 0.32 * brightness, 0.2},
        {5.4, 0.18 * brightness, 0.1},
        {8.93, 0.09 * brightness, 0.05},
    };
    Mono out(toFrames(seconds));
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        // Partials close to half the sample rate are left out, since they could fold back as wrong
        // tones. At 3000 Hz the 8.93 partial would lie at 26790 Hz and is skipped, while the 5.4
        // one at 16200 Hz stays.
        if (f > 0.45 * kSampleRate) continue;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Decays are fractions of the whole length, so a longer bell also rings longer: over 2
            // s the fundamental has a time constant of 0.84 s.
            out[i] += static_cast<float>(p.amp * pluckEnv(t, 0.002, p.decay * seconds) *
                                         std::sin(2 * M_PI * f * t));
        }
    }
    // The fundamental is still at about 9% of its peak at the end; without this fade the cut would
    // click.
    fadeEdges(out, 0, 0.01);
    return out;
}

Mono marimba(double hz, double seconds) {
    Mono out(toFrames(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // These decays are in fixed seconds, so a longer buffer lets the note ring out further
        // without changing its character.
        const double body = pluckEnv(t, 0.001, 0.32) * std::sin(2 * M_PI * hz * t);
        const double tone = 0.45 * pluckEnv(t, 0.0005, 0.035) * std::sin(2 * M_PI * hz * 3.93 * t);
        const double tick = 0.12 * pluckEnv(t, 0.0003, 0.008) * std::sin(2 * M_PI * hz * 9.5 * t);
        out[i] = static_cast<float>(body + tone + tick);
    }
    fadeEdges(out, 0, 0.02);
    return out;
}

Mono pluck(double hz, double seconds, uint64_t seed, double brightness) {
    Mono out(toFrames(seconds));
    // The two-tap average in the loop delays by half a sample; the read delay makes up the rest,
    // read with linear interpolation so high notes stay in tune.
    const double delay = kSampleRate / hz - 0.5;
    // The read takes two neighbouring samples, the older at most ceil(delay) back, and the spare
    // slots keep both clear of the write position. At 441 Hz the delay is 99.5 and the line has
    // 102 slots.
    const size_t size = static_cast<size_t>(std::ceil(delay)) + 2;
    std::vector<float> line(size);
    Noise noise(seed);
    OnePole colour;
    colour.set(800 + 6000 * brightness);
    // The string starts as filtered noise; a higher brightness lets more of its upper overtones
    // through.
    for (float& v : line) v = colour.process(noise.next());
    const double keep = 0.996;
    size_t w = 0;
    float last = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double r = static_cast<double>(w) - delay;
        while (r < 0) r += static_cast<double>(size);
        const auto r0 = static_cast<size_t>(r);
        const double f = r - static_cast<double>(r0);
        const float s = static_cast<float>((1 - f) * line[r0 % size] + f * line[(r0 + 1) % size]);
        // Averaging with the previous read damps high overtones faster than low ones on each trip
        // round the line, and `keep` takes another 0.4% from all of them.
        const auto y = static_cast<float>(keep * 0.5 * (s + last));
        last = s;
        out[i] = y;
        line[w] = y;
        w = (w + 1) % size;
    }
    fadeEdges(out, 0.001, 0.03);
    return out;
}

Mono bass(double hz, double seconds, double bright) {
    // The extra 0.05 s matches the release given to `adsr` below, so the note reaches zero inside
    // the buffer.
    Mono out(toFrames(seconds + 0.05));
    Phase ph;
    Biquad lp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double p = ph.next(hz);
        const double env = adsr(t, 0.004, 0.18, 0.55, 0.05, seconds);
        // The cutoff springs from 2 to 8 times the note within 2 ms, then sinks back, which gives
        // the pluck. At 55 Hz with `bright` 0 it goes from 110 to 440 Hz and back.
        lp.set(Biquad::Type::LowPass,
               hz * (2.0 + 6.0 * pluckEnv(t, 0.002, 0.08)) * (1.0 + 2.0 * bright), 0.9);
        // The sine's share falls from 0.8 at `bright` 0 to 0.2 at 1, while the saw stays at 0.6.
        const double raw = 0.6 * saw(p, hz / kSampleRate) + 0.8 * (1.0 - 0.75 * bright) * sine(p);
        out[i] = static_cast<float>(env * lp.process(static_cast<float>(raw)));
    }
    return out;
}

Mono pad(double hz, double seconds) {
    const double release = 0.6;
    Mono out(toFrames(seconds + release));
    Phase a, b, c;
    Biquad lp;
    lp.set(Biquad::Type::LowPass, 1600, 0.7);
    // Seven cents down and up, at 1200 cents to the octave. Around 440 Hz the outer voices are
    // near 438.2 and 441.8 Hz, so the three drift slowly against each other.
    const double fa = hz * std::pow(2.0, -7.0 / 1200), fb = hz, fc = hz * std::pow(2.0, 7.0 / 1200);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double raw = saw(a.next(fa), fa / kSampleRate) + saw(b.next(fb), fb / kSampleRate) +
                           saw(c.next(fc), fc / kSampleRate);
        out[i] = static_cast<float>(adsr(t, 0.25, 0.3, 0.75, release, seconds) *
                                    lp.process(static_cast<float>(raw / 3.0)));
    }
    return out;
}

Mono kick(double seconds) {
    Mono out(toFrames(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double f = 45.0 + 110.0 * std::exp(-t / 0.035);
        // The pitch drops from 155 towards 45 Hz, so the phase has to be summed step by step;
        // multiplying the current frequency by t would give a different pitch curve.
        phase += f / kSampleRate;
        const double body = std::sin(2 * M_PI * phase) * pluckEnv(t, 0.001, 0.12);
        const double click = 0.25 * std::sin(2 * M_PI * 1800 * t) * pluckEnv(t, 0.0002, 0.003);
        out[i] = static_cast<float>(body + click);
    }
    fadeEdges(out, 0, 0.02);
    return out;
}

Mono snare(uint64_t seed, double seconds) {
    Mono out(toFrames(seconds));
    Noise noise(seed);
    Biquad bp;
    bp.set(Biquad::Type::BandPass, 2600, 0.6);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double tone = 0.5 * std::sin(2 * M_PI * 190 * t) * pluckEnv(t, 0.001, 0.045);
        // The noise outlasts the 190 Hz tone, 0.07 s against 0.045 s, so the hit ends in rattle.
        const double rattle = 1.3 * bp.process(noise.next()) * pluckEnv(t, 0.001, 0.07);
        out[i] = static_cast<float>(tone + rattle);
    }
    fadeEdges(out, 0, 0.02);
    return out;
}

Mono hat(uint64_t seed, bool open) {
    Mono out(toFrames(open ? 0.3 : 0.08));
    Noise noise(seed);
    Biquad hp, hp2;
    hp.set(Biquad::Type::HighPass, 7000, 0.7);
    hp2.set(Biquad::Type::HighPass, 7000, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Two equal high-passes in a row cut the lows twice as steeply as one.
        out[i] = static_cast<float>(hp2.process(hp.process(noise.next())) *
                                    pluckEnv(t, 0.0005, open ? 0.09 : 0.018));
    }
    fadeEdges(out, 0, 0.01);
    return out;
}

Mono shaker(uint64_t seed) {
    Mono out(toFrames(0.09));
    Noise noise(seed);
    Biquad bp;
    bp.set(Biquad::Type::BandPass, 6500, 1.2);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Unlike the drums, this swells for 12 ms before it decays, which softens the start. Both
        // branches give 1 where they meet.
        const double env = t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) / 0.025);
        out[i] = static_cast<float>(bp.process(noise.next()) * env);
    }
    fadeEdges(out, 0, 0.01);
    return out;
}

}  // namespace assetgen
