#include "tools/assetgen/loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

constexpr double kAbsoluteGate = -70.0;  // LUFS
constexpr double kRelativeGate = -10.0;  // LU under the mean of the blocks above the absolute gate
constexpr double kBlockSeconds = 0.4;
constexpr int kStepsPerBlock = 4;  // 75 % overlap

// Direct-form biquad in double precision: the shelf and the 38 Hz high-pass are near the unit
// circle at 44.1 kHz, where float coefficients would move them.
struct Stage {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two K-weighting stages, from the analogue prototypes behind BS.1770's 48 kHz coefficients
// (bilinear transform with pre-warping), so every sample rate gets the same curve.
Stage highShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Stage highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufsOf(double meanSquare) {
    return -0.691 + 10.0 * std::log10(meanSquare);
}

// Mean square of each 400 ms block (overlapping by 75 %), the channels' weighted energies
// summed; empty for bad arguments.
std::vector<double> blockEnergies(const float* samples, size_t frames, int channels, int rate) {
    if (channels < 1 || channels > 2 || rate <= 0 || frames == 0) return {};
    const size_t step = static_cast<size_t>(std::lround(rate * kBlockSeconds / kStepsPerBlock));
    const size_t block = step * kStepsPerBlock;
    const size_t total = std::max(frames, block);  // a short sound is padded with silence

    // Weighted energy per 100 ms step, summed over the channels.
    std::vector<double> stepEnergy(total / step, 0.0);
    for (int c = 0; c < channels; ++c) {
        Stage shelf = highShelf(rate), pass = highPass(rate);
        for (size_t i = 0; i < stepEnergy.size() * step; ++i) {
            const double x = i < frames ? samples[i * channels + c] : 0.0;
            const double y = pass.run(shelf.run(x));
            stepEnergy[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t s = 0; s + kStepsPerBlock <= stepEnergy.size(); ++s) {
        double sum = 0;
        for (int k = 0; k < kStepsPerBlock; ++k) sum += stepEnergy[s + k];
        blocks.push_back(sum / static_cast<double>(block));
    }
    return blocks;
}

// --- True peak ---

constexpr int kOversample = 4;
constexpr int kTapsPerPhase = 24;  // interpolation taps around each point between two samples

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// Kaiser-windowed sinc interpolators for the points 1/4, 2/4 and 3/4 of the way from a sample
// to the next; the point on the sample is the sample itself. Each phase sums to 1, so a steady
// level reads the same between the samples as on them.
struct Interpolator {
    double taps[kOversample][kTapsPerPhase] = {};
    Interpolator() {
        constexpr double kBeta = 6.0;
        constexpr double half = kTapsPerPhase / 2.0;
        for (int k = 1; k < kOversample; ++k) {
            double sum = 0;
            for (int j = 0; j < kTapsPerPhase; ++j) {
                // Distance from the point to the sample under tap j.
                const double d = static_cast<double>(k) / kOversample + half - 1 - j;
                const double sinc = std::sin(M_PI * d) / (M_PI * d);
                const double r = d / half;
                const double window =
                    besselI0(kBeta * std::sqrt(std::max(0.0, 1 - r * r))) / besselI0(kBeta);
                taps[k][j] = sinc * window;
                sum += taps[k][j];
            }
            for (double& t : taps[k]) t /= sum;
        }
    }
};

}  // namespace

std::optional<double> integratedLoudness(const float* samples, size_t frames, int channels,
                                         int rate) {
    const std::vector<double> blocks = blockEnergies(samples, frames, channels, rate);
    auto gatedMean = [&](double gate) -> std::optional<double> {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (z > 0 && lufsOf(z) > gate) sum += z, ++n;
        if (n == 0) return std::nullopt;
        return sum / static_cast<double>(n);
    };
    const std::optional<double> aboveAbsolute = gatedMean(kAbsoluteGate);
    if (!aboveAbsolute) return std::nullopt;
    const std::optional<double> aboveRelative = gatedMean(lufsOf(*aboveAbsolute) + kRelativeGate);
    return lufsOf(aboveRelative ? *aboveRelative : *aboveAbsolute);
}

std::optional<double> maxMomentaryLoudness(const float* samples, size_t frames, int channels,
                                           int rate) {
    const std::vector<double> blocks = blockEnergies(samples, frames, channels, rate);
    const auto loudest = std::max_element(blocks.begin(), blocks.end());
    if (loudest == blocks.end() || *loudest <= 0 || lufsOf(*loudest) <= kAbsoluteGate)
        return std::nullopt;
    return lufsOf(*loudest);
}

double samplePeak(const float* samples, size_t frames, int channels) {
    double peak = 0;
    for (size_t i = 0; i < frames * static_cast<size_t>(std::max(channels, 0)); ++i)
        peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
    return peak;
}

std::vector<float> truePeakPerFrame(const float* samples, size_t frames, int channels, bool wrap) {
    static const Interpolator interp;
    std::vector<float> peaks(frames, 0.0f);
    if (channels < 1 || frames == 0) return peaks;
    const auto n = static_cast<long long>(frames);
    const long long first = -(kTapsPerPhase / 2 - 1);  // tap 0 relative to the sample
    for (int c = 0; c < channels; ++c) {
        auto at = [&](long long m) -> double {
            if (m < 0 || m >= n) {
                if (!wrap) return 0.0;
                m = ((m % n) + n) % n;
            }
            return samples[static_cast<size_t>(m) * static_cast<size_t>(channels) +
                           static_cast<size_t>(c)];
        };
        for (long long i = 0; i < n; ++i) {
            double peak = std::fabs(at(i));
            const bool inside = i + first >= 0 && i + first + kTapsPerPhase <= n;
            const float* base =
                inside ? samples + static_cast<size_t>(i + first) * static_cast<size_t>(channels) +
                             static_cast<size_t>(c)
                       : nullptr;
            for (int k = 1; k < kOversample; ++k) {
                double y = 0;
                if (base) {
                    for (int j = 0; j < kTapsPerPhase; ++j)
                        y += interp.taps[k][j] *
                             base[static_cast<size_t>(j) * static_cast<size_t>(channels)];
                } else {
                    for (int j = 0; j < kTapsPerPhase; ++j)
                        y += interp.taps[k][j] * at(i + first + j);
                }
                peak = std::max(peak, std::fabs(y));
            }
            auto& slot = peaks[static_cast<size_t>(i)];
            slot = std::max(slot, static_cast<float>(peak));
        }
    }
    return peaks;
}

double truePeak(const float* samples, size_t frames, int channels, bool wrap) {
    const std::vector<float> peaks = truePeakPerFrame(samples, frames, channels, wrap);
    double peak = 0;
    for (float p : peaks) peak = std::max(peak, static_cast<double>(p));
    return peak;
}

double toDb(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : -HUGE_VAL;
}

std::optional<double> playedLoudness(const Sound& sound) {
    if (sound.channels != 1)
        return integratedLoudness(sound.samples.data(), sound.frames(), sound.channels, sound.rate);
    const std::optional<double> one =
        integratedLoudness(sound.samples.data(), sound.frames(), 1, sound.rate);
    if (!one) return std::nullopt;
    return *one + 10.0 * std::log10(2.0);
}

}  // namespace assetgen
