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

}  // namespace

std::optional<double> integratedLoudness(const float* samples, size_t frames, int channels,
                                         int rate) {
    if (channels < 1 || channels > 2 || rate <= 0 || frames == 0) return std::nullopt;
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
    std::vector<double> blocks;  // mean square of each 400 ms block
    for (size_t s = 0; s + kStepsPerBlock <= stepEnergy.size(); ++s) {
        double sum = 0;
        for (int k = 0; k < kStepsPerBlock; ++k) sum += stepEnergy[s + k];
        blocks.push_back(sum / static_cast<double>(block));
    }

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

std::optional<double> playedLoudness(const Sound& sound) {
    if (sound.channels != 1)
        return integratedLoudness(sound.samples.data(), sound.frames(), sound.channels, sound.rate);
    const std::optional<double> one =
        integratedLoudness(sound.samples.data(), sound.frames(), 1, sound.rate);
    if (!one) return std::nullopt;
    return *one + 10.0 * std::log10(2.0);
}

}  // namespace assetgen
