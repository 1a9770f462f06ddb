// The loudness meter against the reference signals broadcasters calibrate theirs with (1 kHz
// tones at known levels, with quiet stretches the gates must drop), at two sample rates, and
// the two ways a meter goes wrong quietly: silence and sounds shorter than one block. The peak
// meter against tones whose crests fall between the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/assetgen/loudness.h"

namespace {

struct Stretch {
    double seconds;
    double dbfs;  // peak level of the 1 kHz tone; below -200 is silence
};

// Stereo 1 kHz tone, the same on both channels, stretch after stretch.
std::vector<float> toneStretches(const std::vector<Stretch>& stretches, int rate) {
    std::vector<float> out;
    size_t i = 0;
    for (const Stretch& s : stretches) {
        const double amp = s.dbfs < -200 ? 0.0 : std::pow(10.0, s.dbfs / 20.0);
        const size_t n = size_t(std::lround(s.seconds * rate));
        for (size_t k = 0; k < n; ++k, ++i) {
            const auto v = float(amp * std::sin(2.0 * M_PI * 1000.0 * double(i) / rate));
            out.push_back(v);
            out.push_back(v);
        }
    }
    return out;
}

TEST(LoudnessMeter, ReadsTheReferenceTonesAndGatesTheirQuietStretches) {
    struct Case {
        const char* name;
        std::vector<Stretch> stretches;
        double lufs;
    } const cases[] = {
        {"steady -23", {{20, -23}}, -23.0},
        {"steady -33", {{20, -33}}, -33.0},
        // 13 LU under the loud part: dropped by the relative gate.
        {"quiet ends", {{10, -36}, {60, -23}, {10, -36}}, -23.0},
        // Under -70 LUFS: dropped by the absolute gate first.
        {"near-silent ends", {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}}, -23.0},
        // 6 LU apart: both kept, and the mean is of energies, not of decibels.
        {"two levels", {{20, -26}, {20.1, -20}, {20, -26}}, -23.0},
        {"silence around", {{5, -300}, {20, -23}, {5, -300}}, -23.0},
    };
    for (int rate : {48000, 44100}) {
        for (const Case& c : cases) {
            const std::vector<float> samples = toneStretches(c.stretches, rate);
            const auto lufs =
                assetgen::integratedLoudness(samples.data(), samples.size() / 2, 2, rate);
            ASSERT_TRUE(lufs) << c.name << " at " << rate;
            EXPECT_NEAR(*lufs, c.lufs, 0.1) << c.name << " at " << rate;
        }
    }
}

TEST(LoudnessMeter, WeighsFrequenciesAsTheEarDoes) {
    // The same level at 1 kHz, at 40 Hz (mostly under the high-pass) and at 8 kHz (on the shelf).
    auto stereoTone = [](double hz) {
        std::vector<float> out;
        for (size_t i = 0; i < 44100 * 5; ++i) {
            const auto v = float(0.1 * std::sin(2.0 * M_PI * hz * double(i) / 44100));
            out.push_back(v);
            out.push_back(v);
        }
        return *assetgen::integratedLoudness(out.data(), out.size() / 2, 2, 44100);
    };
    const double mid = stereoTone(1000), low = stereoTone(40), high = stereoTone(8000);
    EXPECT_NEAR(high - mid, 3.5, 1.0) << "the shelf lifts high sounds by about 4 dB";
    EXPECT_LT(low - mid, -2.0) << "low rumble counts for less";
}

TEST(LoudnessMeter, SilenceHasNoLoudnessAndShortSoundsCountAsOneBlock) {
    const std::vector<float> silent(44100 * 2 * 2, 0.f);
    EXPECT_FALSE(assetgen::integratedLoudness(silent.data(), silent.size() / 2, 2, 44100));
    EXPECT_FALSE(assetgen::integratedLoudness(nullptr, 0, 2, 44100));

    // 100 ms at -23 LUFS in a 400 ms block: a quarter of the energy, 6 LU less.
    const std::vector<float> click = toneStretches({{0.1, -23}}, 44100);
    const auto lufs = assetgen::integratedLoudness(click.data(), click.size() / 2, 2, 44100);
    ASSERT_TRUE(lufs);
    EXPECT_NEAR(*lufs, -23.0 - 10 * std::log10(4.0), 0.15);
}

TEST(LoudnessMeter, AMonoSoundIsMeasuredAsItPlaysOnBothSpeakers) {
    assetgen::Sound mono;
    mono.channels = 1;
    const std::vector<float> stereo = toneStretches({{10, -23}}, mono.rate);
    for (size_t i = 0; i < stereo.size(); i += 2) mono.samples.push_back(stereo[i]);
    const auto one = assetgen::integratedLoudness(mono.samples.data(), mono.frames(), 1, mono.rate);
    const auto played = assetgen::playedLoudness(mono);
    ASSERT_TRUE(one && played);
    EXPECT_NEAR(*one, -26.0, 0.1);
    EXPECT_NEAR(*played, -23.0, 0.1);
}

TEST(LoudnessMeter, MomentaryMaximumIsTheLoudestBlock) {
    const std::vector<float> samples = toneStretches({{3, -33}, {1, -20}, {3, -33}}, 44100);
    const auto loudest =
        assetgen::maxMomentaryLoudness(samples.data(), samples.size() / 2, 2, 44100);
    ASSERT_TRUE(loudest);
    EXPECT_NEAR(*loudest, -20.0, 0.15);
    const std::vector<float> silent(44100 * 2, 0.f);
    EXPECT_FALSE(assetgen::maxMomentaryLoudness(silent.data(), silent.size() / 2, 2, 44100));
}

// The classic test of a true-peak meter: a tone at a quarter of the sample rate whose samples
// all land 45 degrees off its crests reads 3 dB low on samples and at full level oversampled.
TEST(PeakMeter, FindsTheCrestsBetweenTheSamples) {
    struct Case {
        const char* name;
        double hz;
        double phase;  // of the first sample, radians
        double samplePeakDb, truePeakDb;
    } const cases[] = {
        {"quarter rate, between", 44100 / 4.0, M_PI / 4, -3.01, 0.0},
        {"quarter rate, on the samples", 44100 / 4.0, 0, 0.0, 0.0},
        {"1 kHz", 1000, 0.3, 0.0, 0.0},
        {"a third of the rate", 44100 / 3.0, 0, -1.25, 0.0},
    };
    for (const Case& c : cases) {
        // A second of each: a whole number of cycles, read as a loop, so no edge rings.
        std::vector<float> mono(44100);
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = float(0.5 * std::sin(2 * M_PI * c.hz * double(i) / 44100 + c.phase));
        const double sample = assetgen::toDb(assetgen::samplePeak(mono.data(), mono.size(), 1));
        const double truePeak =
            assetgen::toDb(assetgen::truePeak(mono.data(), mono.size(), 1, true));
        EXPECT_NEAR(sample, c.samplePeakDb - 6.02, 0.05) << c.name;
        // Four times oversampling may still fall a little short of a crest: at most 0.7 dB by
        // the standard's own figure, much less in the middle of the band.
        EXPECT_LE(truePeak, -6.02 + 0.05) << c.name;
        EXPECT_GE(truePeak, c.truePeakDb - 6.02 - 0.7) << c.name;
    }
}

TEST(PeakMeter, ALoopIsReadAcrossItsSeam) {
    // One ramp from -0.9 up to +0.9: alone, it steps from silence to -0.9 at its start and from
    // +0.9 to silence at its end; as a loop it jumps from +0.9 to -0.9 at the seam, twice the
    // step, and the interpolation overshoots twice as far.
    std::vector<float> ramp(4410);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(-0.9 + 1.8 * double(i) / double(ramp.size() - 1));
    const double once = assetgen::truePeak(ramp.data(), ramp.size(), 1, false);
    const double looped = assetgen::truePeak(ramp.data(), ramp.size(), 1, true);
    EXPECT_GT(once, 0.92);
    EXPECT_GT(looped - 0.9, 1.6 * (once - 0.9));
    EXPECT_EQ(assetgen::truePeakPerFrame(ramp.data(), ramp.size(), 1, true).size(), ramp.size());

    const std::vector<float> silent(100, 0.f);
    EXPECT_EQ(assetgen::truePeak(silent.data(), silent.size(), 1), 0.0);
    EXPECT_EQ(assetgen::toDb(0.0), -HUGE_VAL);
}

}  // namespace
