// Every sound of the game: the effects (throw whoosh, fuse hiss, wet slice, three combo chimes,
// bomb boom, button pop, sparkle) and the two looping tunes (a waltz for the menus, a bouncy
// 4/4 tune for play).
//
// Index:
//   --- Effects ---
//   --- Sequencer ---
//   --- Menu tune ---
//   --- Play tune ---
//   --- Registration ---
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tools/assetgen/assets.h"
#include "tools/assetgen/encode.h"
#include "tools/assetgen/loudness.h"

namespace assetgen {

namespace {

// Working level of a freshly rendered sound; the mastering below sets the level it ships at.
constexpr double kPeakDb = -1.2;

double timeOf(size_t i) {
    return static_cast<double>(i) / kSampleRate;
}

Sound finishMono(Mono m, double fadeOut = 0.01) {
    removeDc(m);
    fadeEdges(m, 0.002, fadeOut);
    Sound s = monoSound(m);
    normalize(s, kPeakDb);
    return s;
}

Sound finishStereo(Mono l, Mono r, double fadeOut = 0.01) {
    const size_t n = std::max(l.size(), r.size());
    l.resize(n, 0.0f);
    r.resize(n, 0.0f);
    removeDc(l);
    removeDc(r);
    fadeEdges(l, 0.002, fadeOut);
    fadeEdges(r, 0.002, fadeOut);
    Sound s = stereoSound(l, r);
    normalize(s, kPeakDb);
    return s;
}

// Equal-power pan: -1 left, +1 right.
std::pair<float, float> panGains(double pan) {
    const double a = (std::clamp(pan, -1.0, 1.0) + 1) * M_PI / 4;
    return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// --- Effects ---

// A fruit flies up: band-passed noise whose centre sweeps up and back down, swelling and fading.
Sound throwWhoosh() {
    Mono out = silence(0.42);
    Noise noise(0x7701);
    Biquad bp, bp2;
    OnePole air;
    air.set(500);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i), u = t / 0.42;
        const double centre = 450 + 1700 * std::sin(M_PI * std::pow(u, 0.8));
        bp.set(Biquad::Type::BandPass, centre, 2.2);
        bp2.set(Biquad::Type::BandPass, centre * 1.6, 2.6);
        const float n = noise.next();
        const double env = std::pow(std::sin(M_PI * std::pow(u, 0.65)), 2.0);
        out[i] = static_cast<float>(env *
                                    (bp.process(n) + 0.45 * bp2.process(n) + 0.1 * air.process(n)));
    }
    return finishMono(out, 0.03);
}

// A lit fuse: a sizzling hiss that flutters, with crackles. The hiss is low-passed: a flat
// hiss up to 20 kHz is a shrill whistle on small speakers and tires the ear over its length.
Sound fuseHiss() {
    const double len = 2.6;
    Mono out = silence(len);
    Noise noise(0xf05e), flutterNoise(0xf1a7), pops(0xc4ac);
    Biquad hp, lp1, lp2, sizzle;
    hp.set(Biquad::Type::HighPass, 900, 0.7);
    lp1.set(Biquad::Type::LowPass, 4200, 0.7);
    lp2.set(Biquad::Type::LowPass, 4200, 0.7);
    sizzle.set(Biquad::Type::BandPass, 2600, 1.1);
    OnePole flutter;
    flutter.set(9);
    for (size_t i = 0; i < out.size(); ++i) {
        const float n = noise.next();
        const double f = 0.75 + 2.2 * flutter.process(flutterNoise.next());
        const double hiss = lp2.process(lp1.process(hp.process(n)));
        out[i] =
            static_cast<float>(std::clamp(f, 0.35, 1.2) * (0.7 * hiss + 0.6 * sizzle.process(n)));
    }
    // Crackles: tiny decaying bursts at random moments.
    Biquad crackleTone;
    crackleTone.set(Biquad::Type::BandPass, 2400, 1.5);
    for (double t = 0.02; t < len - 0.05; t += pops.rng().range(0.015, 0.07)) {
        const size_t at = toFrames(t);
        const double amp = pops.rng().range(0.3, 1.1);
        const double decay = pops.rng().range(0.0015, 0.004);
        for (size_t k = 0; k < toFrames(0.02) && at + k < out.size(); ++k)
            out[at + k] += static_cast<float>(amp * std::exp(-timeOf(k) / decay) *
                                              crackleTone.process(pops.next()) * 2.5);
    }
    fadeEdges(out, 0.04, 0.2);
    return finishMono(out, 0.2);
}

// A blade through juicy fruit: a bright swish, then a wet squelch sliding down that gurgles for
// a moment, and droplets. It is the sound the player makes most and wants to hear, so it is
// dense: the squelch is held for a fifth of a second and saturated a little. The blade and the
// squelch sit in the middle and the droplets spatter to either side.
Sound wetSlice() {
    Mono out = silence(0.45);
    Noise noise(0x511c), wet(0x5e7), gurgleNoise(0x9a61);
    Biquad hp, squelch, squelch2, body;
    hp.set(Biquad::Type::HighPass, 3800, 0.7);
    body.set(Biquad::Type::LowPass, 1600, 0.7);
    OnePole gurgle;  // slow random swell of the squelch: the juice bubbling
    gurgle.set(28);
    double bladePhase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const float n = noise.next();
        const double swish = hp.process(n) * pluckEnv(t, 0.002, 0.04);
        const double bladeHz = 1200 + 2200 * std::exp(-t / 0.02);
        bladePhase += bladeHz / kSampleRate;
        const double blade = 0.12 * std::sin(2 * M_PI * bladePhase) * pluckEnv(t, 0.001, 0.025);
        const double st = std::max(0.0, t - 0.012);
        const double centre = 300 + 1500 * std::exp(-st / 0.08);
        squelch.set(Biquad::Type::BandPass, centre, 2.6);
        squelch2.set(Biquad::Type::BandPass, centre * 2.1, 3.0);
        const float w = wet.next();
        const double swell = 0.7 + 2.5 * std::fabs(gurgle.process(gurgleNoise.next()));
        const double held = t < 0.012 ? 0 : adsr(st, 0.01, 0.05, 0.75, 0.16, 0.15);
        const double squish =
            (2.4 * squelch.process(w) + 1.0 * squelch2.process(w) + 0.6 * body.process(w)) * held *
            std::min(swell, 1.6);
        out[i] = static_cast<float>(0.9 * swish + blade + squish);
    }
    // Droplets: short upward chirps.
    Mono left = out, right = out;
    Rng rng(0xd809);
    for (int d = 0; d < 9; ++d) {
        const size_t at = toFrames(rng.range(0.05, 0.34));
        const double f0 = rng.range(700, 1300), amp = rng.range(0.12, 0.25);
        const auto [gl, gr] = panGains(d % 2 == 0 ? rng.range(-0.8, -0.2) : rng.range(0.2, 0.8));
        double ph = 0;
        for (size_t k = 0; k < toFrames(0.03) && at + k < out.size(); ++k) {
            const double t = timeOf(k);
            ph += f0 * (1 + 1.5 * t / 0.03) / kSampleRate;
            // Equal-power gains scaled so a droplet in the middle is as loud as before.
            const double drop = M_SQRT2 * amp * std::sin(2 * M_PI * ph) * pluckEnv(t, 0.001, 0.008);
            left[at + k] += static_cast<float>(gl * drop);
            right[at + k] += static_cast<float>(gr * drop);
        }
    }
    for (float& v : left) v = softClip(1.3f * v);
    for (float& v : right) v = softClip(1.3f * v);
    return finishStereo(left, right, 0.05);
}

// A rising arpeggio of bell notes, panned from left to right, the last note ringing longest,
// with a quiet octave shimmer on top.
Sound chime(const std::vector<int>& notes, double step, double ring, double shimmer) {
    const double len = step * static_cast<double>(notes.size()) + ring + 0.1;
    Mono l = silence(len), r = silence(len);
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        const double hz = noteHz(notes[i]);
        const Mono b = bell(hz, last ? ring : ring * 0.6, 1.0);
        const Mono top = bell(hz * 2, (last ? ring : ring * 0.6) * 0.6, 0.6);
        const auto [gl, gr] =
            panGains(-0.6 + 1.2 * static_cast<double>(i) / std::max<size_t>(1, notes.size() - 1));
        const size_t at = toFrames(step * static_cast<double>(i));
        const float g = last ? 1.0f : 0.8f;
        addInto(l, b, at, g * gl);
        addInto(r, b, at, g * gr);
        addInto(l, top, at, static_cast<float>(shimmer) * g * gr);
        addInto(r, top, at, static_cast<float>(shimmer) * g * gl);
    }
    loopEcho(l, r, toFrames(0.11), 0.3, 0.25);
    return finishStereo(l, r, 0.08);
}

// The combo call-outs: longer, higher arpeggios for bigger combos.
Sound greatChime() {
    return chime({72, 76, 79}, 0.075, 0.7, 0.25);
}
Sound perfectChime() {
    return chime({74, 78, 81, 86}, 0.07, 0.9, 0.3);
}
Sound unbelievableChime() {
    return chime({76, 80, 83, 88, 92, 95}, 0.065, 1.2, 0.4);
}

// The bomb goes off: a crack, a roaring burst closing down to a dark roar, a chesty body of
// low-mid noise, a falling thump and a rumble. The body between 200 and 1000 Hz is what small
// speakers (laptops, phones) can play; the thump and the rumble under it are for the rest.
Sound bombBoom() {
    const double len = 2.4;
    Mono l = silence(len), r = silence(len);
    Noise crack(0xb001), roarL(0xb002), roarR(0xb003), rumL(0xb004), rumR(0xb005), wobble(0xb006);
    Noise bodyL(0xb007), bodyR(0xb008);
    Biquad roarFilterL, roarFilterR;
    Biquad rumbleL, rumbleR;
    rumbleL.set(Biquad::Type::LowPass, 240, 0.8);
    rumbleR.set(Biquad::Type::LowPass, 240, 0.8);
    Biquad chestL, chestR, growlL, growlR;
    chestL.set(Biquad::Type::BandPass, 380, 0.8);
    chestR.set(Biquad::Type::BandPass, 400, 0.8);
    growlL.set(Biquad::Type::BandPass, 700, 1.0);
    growlR.set(Biquad::Type::BandPass, 660, 1.0);
    OnePole slow;
    slow.set(4);
    double subPhase = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const double t = timeOf(i);
        const double c = crack.next() * pluckEnv(t, 0.0005, 0.012);
        const double cutoff = 550 + 3200 * std::exp(-t / 0.12);
        roarFilterL.set(Biquad::Type::LowPass, cutoff, 0.9);
        roarFilterR.set(Biquad::Type::LowPass, cutoff * 1.05, 0.9);
        const double roarEnv = pluckEnv(t, 0.004, 0.45);
        const double subHz = 48 + 80 * std::exp(-t / 0.15);
        subPhase += subHz / kSampleRate;
        // Driven into saturation, the thump grows overtones a small speaker can still play.
        const double sub = softClip(static_cast<float>(1.6 * std::sin(2 * M_PI * subPhase))) *
                           pluckEnv(t, 0.003, 0.3);
        const double wob = 0.7 + 0.6 * slow.process(wobble.next()) * 6;
        const double rumEnv = pluckEnv(t, 0.08, 0.9) * std::clamp(wob, 0.3, 1.3);
        const double bodyEnv = pluckEnv(t, 0.006, 0.38) * std::clamp(wob, 0.5, 1.2);
        const float bl = bodyL.next(), br = bodyR.next();
        const double left = 0.6 * c + 1.1 * roarEnv * roarFilterL.process(roarL.next()) +
                            0.35 * sub + 0.6 * rumEnv * rumbleL.process(rumL.next()) +
                            bodyEnv * (4.6 * chestL.process(bl) + 2.4 * growlL.process(bl));
        const double right = 0.6 * c + 1.1 * roarEnv * roarFilterR.process(roarR.next()) +
                             0.35 * sub + 0.6 * rumEnv * rumbleR.process(rumR.next()) +
                             bodyEnv * (4.6 * chestR.process(br) + 2.4 * growlR.process(br));
        l[i] = softClip(static_cast<float>(left * 0.9));
        r[i] = softClip(static_cast<float>(right * 0.9));
    }
    return finishStereo(l, r, 0.4);
}

// A soft, round pop with a tiny click on top.
Sound buttonPop() {
    Mono out = silence(0.12);
    Noise noise(0xb077);
    Biquad hp;
    hp.set(Biquad::Type::HighPass, 3000, 0.7);
    double ph = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double hz = 480 + 900 * std::exp(-t / 0.012);
        ph += hz / kSampleRate;
        const double pop = std::sin(2 * M_PI * ph) * pluckEnv(t, 0.001, 0.035);
        const double click = 0.35 * hp.process(noise.next()) * pluckEnv(t, 0.0002, 0.002);
        out[i] = static_cast<float>(pop + click);
    }
    return finishMono(out, 0.03);
}

// Magic sparkle: many tiny high bells, scattered across the stereo field and rising, over a soft
// airy swell.
Sound sparkle() {
    const double len = 1.3;
    Mono l = silence(len), r = silence(len);
    Rng rng(0x5ba2);
    const int scale[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < 26; ++i) {
        const double when = 0.9 * std::pow(i / 26.0, 1.2) + rng.range(-0.02, 0.02);
        const int step = std::min(11, i / 3 + rng.integer(0, 2));
        const int midi = 88 + 12 * (step / 5) + scale[step % 5];
        const Mono ping = bell(noteHz(midi), 0.35, 0.5);
        const auto [gl, gr] = panGains(rng.range(-0.9, 0.9));
        const float g = static_cast<float>(rng.range(0.35, 0.7));
        addInto(l, ping, toFrames(std::max(0.0, when)), g * gl);
        addInto(r, ping, toFrames(std::max(0.0, when)), g * gr);
    }
    Noise air(0xa17);
    Biquad hpL, hpR;
    hpL.set(Biquad::Type::HighPass, 6000, 0.7);
    hpR.set(Biquad::Type::HighPass, 6000, 0.7);
    for (size_t i = 0; i < l.size(); ++i) {
        const double env = 0.12 * std::sin(M_PI * std::min(1.0, timeOf(i) / 1.1));
        l[i] += static_cast<float>(env * hpL.process(air.next()));
        r[i] += static_cast<float>(env * hpR.process(air.next()));
    }
    loopEcho(l, r, toFrames(0.09), 0.35, 0.3);
    return finishStereo(l, r, 0.15);
}

// --- Sequencer ---

// A stereo loop of a whole number of bars. Notes are placed on a beat grid whose step is a whole
// number of samples, and whatever rings past the end wraps round to the start, so the loop joins
// without a seam.
class Loop {
public:
    Loop(double bpm, int beatsPerBar, int bars)
        : m_beat(static_cast<size_t>(std::lround(kSampleRate * 60.0 / bpm))),
          m_frames(m_beat * static_cast<size_t>(beatsPerBar * bars)),
          m_left(m_frames, 0.0f),
          m_right(m_frames, 0.0f),
          m_busL(m_frames, 0.0f),
          m_busR(m_frames, 0.0f),
          m_beatsPerBar(beatsPerBar) {}

    double beatSeconds() const { return static_cast<double>(m_beat) / kSampleRate; }
    size_t frameOf(double beat) const {
        return static_cast<size_t>(std::lround(beat * static_cast<double>(m_beat)));
    }
    size_t frameOf(int bar, double beat) const { return frameOf(bar * m_beatsPerBar + beat); }

    // Dry mix.
    void add(const Mono& m, size_t at, float gain, double pan) {
        const auto [gl, gr] = panGains(pan);
        addWrapped(m_left, m, at, gain * gl);
        addWrapped(m_right, m, at, gain * gr);
    }
    // Through the echo bus.
    void addEcho(const Mono& m, size_t at, float gain, double pan) {
        const auto [gl, gr] = panGains(pan);
        addWrapped(m_busL, m, at, gain * gl);
        addWrapped(m_busR, m, at, gain * gr);
    }

    Sound finish(double echoBeats, float feedback, float echoMix) {
        loopEcho(m_busL, m_busR, frameOf(echoBeats), feedback, echoMix);
        for (size_t i = 0; i < m_frames; ++i) {
            m_left[i] += m_busL[i];
            m_right[i] += m_busR[i];
        }
        removeDc(m_left);
        removeDc(m_right);
        Sound s = stereoSound(m_left, m_right);
        s.loop = true;
        normalize(s, kPeakDb);
        return s;
    }

private:
    size_t m_beat;    // samples per beat
    size_t m_frames;  // samples in the whole loop
    Mono m_left, m_right, m_busL, m_busR;
    int m_beatsPerBar;
};

struct Note {
    int bar;
    double beat;  // within the bar
    int midi;
    double beats;  // length
};

// --- Menu tune ---

// A gentle waltz in F major, 105 beats per minute, eight bars: marimba melody doubled by a
// glockenspiel, plucked chords on beats two and three, a round bass, a soft pad and a shaker.
Sound menuTune() {
    Loop loop(105, 3, 8);
    const double beat = loop.beatSeconds();
    // Chords per bar: F, C, Dm, Bb, Gm, C, F, C7 (back to F at the top).
    const int roots[] = {41, 36, 38, 34, 43, 36, 41, 36};
    const std::vector<int> chords[] = {{57, 60, 65}, {55, 60, 64}, {57, 62, 65}, {58, 62, 65},
                                       {58, 62, 67}, {55, 60, 64}, {57, 60, 65}, {55, 58, 64}};
    const std::vector<Note> melody = {
        {0, 0, 69, 1},   {0, 1, 72, 1},     {0, 2, 77, 1},                     // F
        {1, 0, 76, 1.5}, {1, 1.5, 74, 0.5}, {1, 2, 72, 1},                     // C
        {2, 0, 74, 1},   {2, 1, 77, 1},     {2, 2, 81, 1},                     // Dm
        {3, 0, 79, 1.5}, {3, 1.5, 77, 0.5}, {3, 2, 74, 1},                     // Bb
        {4, 0, 70, 1},   {4, 1, 74, 1},     {4, 2, 79, 1},                     // Gm
        {5, 0, 76, 1.5}, {5, 1.5, 77, 0.5}, {5, 2, 79, 1},                     // C
        {6, 0, 81, 1},   {6, 1, 79, 0.5},   {6, 1.5, 77, 0.5}, {6, 2, 72, 1},  // F
        {7, 0, 76, 1},   {7, 1, 74, 0.5},   {7, 1.5, 72, 0.5}, {7, 2, 67, 1},  // C
    };
    for (const Note& n : melody) {
        const size_t at = loop.frameOf(n.bar, n.beat);
        loop.addEcho(marimba(noteHz(n.midi), n.beats * beat + 0.8), at, 0.7f, -0.15);
        loop.addEcho(bell(noteHz(n.midi + 12), 0.9, 0.4), at, 0.12f, 0.35);
    }
    uint64_t seed = 1;
    for (int bar = 0; bar < 8; ++bar) {
        loop.add(bass(noteHz(roots[bar]), 1.6 * beat), loop.frameOf(bar, 0), 0.32f, 0);
        loop.add(bass(noteHz(roots[bar] + 7), 0.8 * beat), loop.frameOf(bar, 2), 0.16f, 0);
        for (double b : {1.0, 2.0}) {
            double pan = -0.45;
            for (int midi : chords[bar]) {
                loop.add(pluck(noteHz(midi), 0.9 * beat, seed++, 0.35), loop.frameOf(bar, b), 0.16f,
                         pan);
                pan += 0.45;
            }
        }
        for (int midi : chords[bar])
            loop.add(pad(noteHz(midi), 2.7 * beat), loop.frameOf(bar, 0), 0.05f, 0.2);
        for (int e = 0; e < 6; ++e)
            loop.add(shaker(seed++), loop.frameOf(bar, e * 0.5), e % 2 == 0 ? 0.1f : 0.06f, 0.5);
        loop.add(kick(0.25), loop.frameOf(bar, 0), 0.22f, 0);
    }
    return loop.finish(0.75, 0.3f, 0.28f);
}

// --- Play tune ---

// A square-wave lead with a soft filter and a little vibrato.
Mono lead(double hz, double seconds) {
    const double release = 0.08;
    Mono out(toFrames(seconds + release));
    Phase ph;
    Biquad lp;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double vib = 1 + 0.004 * std::sin(2 * M_PI * 5.5 * t) * smoothstep(0.08, 0.2, t);
        const double f = hz * vib;
        const double p = ph.next(f);
        lp.set(Biquad::Type::LowPass, 1800 + 2500 * pluckEnv(t, 0.003, 0.08), 0.8);
        const double raw = 0.55 * square(p, f / kSampleRate) + 0.45 * saw(p, f / kSampleRate);
        out[i] = static_cast<float>(adsr(t, 0.005, 0.1, 0.6, release, seconds) *
                                    lp.process(static_cast<float>(raw)));
    }
    return out;
}

// The play tune's kick: its thump starts higher and dies sooner than the menu's, and a short
// knock on top carries the beat where phone speakers play.
Mono punchKick(uint64_t seed) {
    Mono out(toFrames(0.2));
    Noise noise(seed);
    Biquad knockTone;
    knockTone.set(Biquad::Type::BandPass, 1400, 1.2);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double f = 68 + 150 * std::exp(-t / 0.025);
        phase += f / kSampleRate;
        const double body = std::sin(2 * M_PI * phase) * pluckEnv(t, 0.001, 0.06);
        const double knock = 1.4 * knockTone.process(noise.next()) * pluckEnv(t, 0.0005, 0.012);
        out[i] = static_cast<float>(body + knock);
    }
    fadeEdges(out, 0, 0.02);
    return out;
}

// A bouncy tune in C major, 140 beats per minute, eight bars of 4/4: square lead, off-beat plucked
// chords over a soft organ-like pad, a walking eighth-note bass and a full drum kit. Phone
// speakers play little under 150 Hz, so the tune's weight sits in the middle: the bass is bright
// and walks between root and octave, the chords and the pad carry the body, and the kick is a
// short thump with a knock.
Sound playTune() {
    Loop loop(140, 4, 8);
    const double beat = loop.beatSeconds();
    // C, G, Am, F, C, G, F, G.
    const int roots[] = {48, 43, 45, 41, 48, 43, 41, 43};
    const std::vector<int> chords[] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69},
                                       {60, 64, 67}, {59, 62, 67}, {60, 65, 69}, {59, 62, 67}};
    const std::vector<Note> melody = {
        {0, 0, 76, 0.5},   {0, 1, 79, 0.5},   {0, 2, 84, 1},     {0, 3, 79, 0.5},
        {0, 3.5, 76, 0.5}, {1, 0, 74, 0.5},   {1, 0.5, 74, 0.5}, {1, 1, 71, 0.5},
        {1, 1.5, 74, 0.5}, {1, 2, 79, 1.5},   {2, 0, 81, 0.5},   {2, 0.5, 79, 0.5},
        {2, 1, 76, 0.5},   {2, 2, 72, 0.5},   {2, 2.5, 76, 0.5}, {2, 3, 81, 1},
        {3, 0, 77, 1.5},   {3, 1.5, 76, 0.5}, {3, 2, 74, 0.5},   {3, 2.5, 72, 0.5},
        {3, 3, 69, 1},     {4, 0, 76, 0.5},   {4, 1, 79, 0.5},   {4, 2, 84, 1},
        {4, 3, 86, 0.5},   {4, 3.5, 84, 0.5}, {5, 0, 83, 1},     {5, 1, 79, 0.5},
        {5, 1.5, 74, 0.5}, {5, 2, 79, 1.5},   {6, 0, 81, 0.5},   {6, 0.5, 77, 0.5},
        {6, 1, 72, 0.5},   {6, 1.5, 77, 0.5}, {6, 2, 81, 1},     {6, 3, 84, 1},
        {7, 0, 83, 0.5},   {7, 0.5, 81, 0.5}, {7, 1, 79, 0.5},   {7, 1.5, 77, 0.5},
        {7, 2, 74, 1},     {7, 3, 71, 1},
    };
    for (const Note& n : melody)
        loop.addEcho(lead(noteHz(n.midi), n.beats * beat * 0.9), loop.frameOf(n.bar, n.beat), 0.32f,
                     0.1);
    uint64_t seed = 100;
    for (int bar = 0; bar < 8; ++bar) {
        // Bass: root, octave, root, octave, fifth, octave, root, fifth.
        const int walk[] = {0, 12, 0, 12, 7, 12, 0, 7};
        for (int e = 0; e < 8; ++e)
            loop.add(bass(noteHz(roots[bar] + walk[e]), 0.42 * beat, 0.8),
                     loop.frameOf(bar, e * 0.5), 0.22f, 0);
        for (double b : {0.5, 1.5, 2.5, 3.5}) {
            double pan = -0.5;
            for (int midi : chords[bar]) {
                loop.add(pluck(noteHz(midi), 0.35 * beat, seed++, 0.6), loop.frameOf(bar, b), 0.2f,
                         pan);
                pan += 0.5;
            }
        }
        for (int midi : chords[bar])
            loop.add(pad(noteHz(midi), 3.6 * beat), loop.frameOf(bar, 0), 0.07f, -0.2);
        for (double b : {0.0, 2.0, 2.5})
            loop.add(punchKick(seed++), loop.frameOf(bar, b), b == 2.5 ? 0.3f : 0.45f, 0);
        for (double b : {1.0, 3.0}) loop.add(snare(seed++), loop.frameOf(bar, b), 0.42f, 0.05);
        for (int e = 0; e < 8; ++e) {
            const bool open = e == 7;
            loop.add(hat(seed++, open), loop.frameOf(bar, e * 0.5),
                     open ? 0.12f : (e % 2 ? 0.1f : 0.15f), 0.35);
        }
        if (bar % 2 == 1) loop.add(snare(seed++, 0.12), loop.frameOf(bar, 3.75), 0.18f, 0.05);
    }
    return loop.finish(0.75, 0.28f, 0.22f);
}

}  // namespace

// --- Registration ---

namespace {

// The mix. Every sound is set to a loudness, not to a peak: set by their peaks, the sparse
// slice came out the quietest effect and a dense hiss among the loudest. Figures are LUFS of
// the file as it plays on two speakers (a mono file counts on both).
//
// The sound manager plays the throw, the fuse, the slice and the music at half volume (-6 dB)
// and the rest at full volume. Heard at those volumes, the slice leads: -16, and its loudest
// moment and its peaks above those of anything else. The call-outs -20.5 to -19.7 (bigger
// combos a little louder; their first notes ring about 3 LU over that, still under the slice),
// the button -21, the banner's sparkle -21.5 under the call-outs it goes with, the blast -22.8
// (its first 400 ms are 6 LU louder than its long roar, and those are kept under the slice),
// the throw -23.5, the fuse -26; the music -23, seven under the slice, which leaves the fuse
// three under it where the bomb's warning still carries.
namespace level {
constexpr double kHalfVolume = -6.0;  // dB of the sound manager's 0.5
constexpr double kSlice = -16.0 - kHalfVolume;
constexpr double kGreat = -20.5, kPerfect = -20.1, kUnbelievable = -19.7;
constexpr double kBlast = -22.8;
constexpr double kThrow = -23.5 - kHalfVolume;
constexpr double kFuse = -26.0 - kHalfVolume;
constexpr double kSparkle = -21.5;
constexpr double kButton = -21.0;
constexpr double kMusic = -23.0 - kHalfVolume;
}  // namespace level

// True peaks of the files once decoded, in dBTP. The slice is the one sound allowed up to the
// ceiling every file keeps (a hair under -1 dBTP, where converters start to clip); everything
// else keeps its peaks, as heard, a decibel under the slice's, so at full volume 7 dB lower
// and at half volume 1 dB lower.
namespace peak {
constexpr double kSlice = -1.2;
constexpr double kHalfVolume = kSlice - 1.0;
constexpr double kFullVolume = kSlice + level::kHalfVolume - 1.0;
}  // namespace peak

// `render` mastered for its file: set to `lufs` with its true peak at or under `ceilingDb`, as
// the file decodes. Lossy coding lifts the peaks of dense, clipped sounds over what it was
// given (by up to 3 dB on the slice) and drops the top octave the loudness meter weighs most,
// so the sound is encoded and decoded here as the game will, then set again, aiming off by what
// the coding moved, until the decoded file holds both. A level or a peak it cannot reach is said
// at build time.
std::function<Sound()> mastered(const char* name, const std::string& path,
                                std::function<Sound()> render, double lufs, double ceilingDb) {
    const std::string extension = std::filesystem::path(path).extension().string();
    return [=] {
        const Sound rendered = render();
        double aim = lufs, limit = ceilingDb;
        Sound s;
        double decodedPeakDb = 0, decodedLufs = 0;
        for (int round = 0; round < 8; ++round) {
            s = rendered;
            setLoudness(s, aim, limit);
            std::vector<unsigned char> bytes;
            Sound decoded;
            std::string error;
            if (!encodeSound(s, extension, bytes, error) ||
                !decodeSound(bytes, extension, decoded, error)) {
                std::fprintf(stderr, "pelmora_assetgen: %s: %s\n", name, error.c_str());
                return s;  // writing it fails again and reports the file
            }
            decoded.loop = s.loop;
            decodedPeakDb = toDb(
                truePeak(decoded.samples.data(), decoded.frames(), decoded.channels, decoded.loop));
            decodedLufs = playedLoudness(decoded).value_or(-HUGE_VAL);
            const bool peakHolds = decodedPeakDb <= ceilingDb;
            if (peakHolds && std::fabs(decodedLufs - lufs) <= 0.1) break;
            if (!peakHolds) limit -= decodedPeakDb - ceilingDb + 0.05;
            aim += lufs - decodedLufs;
        }
        if (std::fabs(decodedLufs - lufs) > 0.3)
            std::fprintf(stderr, "pelmora_assetgen: %s decodes at %.1f LUFS, not %.1f\n", name,
                         decodedLufs, lufs);
        if (decodedPeakDb > ceilingDb)
            std::fprintf(stderr, "pelmora_assetgen: %s peaks at %.2f dBTP decoded, over %.1f\n",
                         name, decodedPeakDb, ceilingDb);
        return s;
    };
}

void addMastered(AssetList& list, const std::string& path, const char* name,
                 std::function<Sound()> render, double lufs, double ceilingDb) {
    addSound(list, path, mastered(name, path, std::move(render), lufs, ceilingDb));
}

}  // namespace

void addSoundAssets(AssetList& list) {
    // The tunes take longest; they are listed first so a worker starts on each at once.
    addMastered(list, "GameMusic/MenuSound.mp3", "menu tune", menuTune, level::kMusic,
                peak::kHalfVolume);
    addMastered(list, "GameMusic/MainSound.mp3", "play tune", playTune, level::kMusic,
                peak::kHalfVolume);
    addMastered(list, "GameMusic/ThrowFruit.mp3", "throw", throwWhoosh, level::kThrow,
                peak::kHalfVolume);
    addMastered(list, "GameMusic/Bombsound.mp3", "fuse", fuseHiss, level::kFuse, peak::kHalfVolume);
    addMastered(list, "GameMusic/FruitBoom.mp3", "slice", wetSlice, level::kSlice, peak::kSlice);
    addMastered(list, "GameMusic/Hit_great.ogg", "great", greatChime, level::kGreat,
                peak::kFullVolume);
    addMastered(list, "GameMusic/Hit_perfect.ogg", "perfect", perfectChime, level::kPerfect,
                peak::kFullVolume);
    addMastered(list, "GameMusic/Hit_unbelievable.ogg", "unbelievable", unbelievableChime,
                level::kUnbelievable, peak::kFullVolume);
    addMastered(list, "GameMusic/BombBoom.ogg", "blast", bombBoom, level::kBlast,
                peak::kFullVolume);
    addMastered(list, "GameMusic/Button.ogg", "button", buttonPop, level::kButton,
                peak::kFullVolume);
    addMastered(list, "GameMusic/Special.ogg", "sparkle", sparkle, level::kSparkle,
                peak::kFullVolume);
}

}  // namespace assetgen
