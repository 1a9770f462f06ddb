// Frame-time figures: the last second frame by frame, the whole run from a histogram, both
// against the nearest-rank percentile of the same samples sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/frame_stats.h"

namespace {

double nearestRank(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::max(1.0, std::ceil(p / 100.0 * double(v.size())))) - 1;
    return v[std::min(i, v.size() - 1)];
}

TEST(FrameStats, RunPercentilesMatchTheSortedSamplesToTheHistogramsResolution) {
    struct Case {
        const char* name;
        int frames;
        std::function<double(int)> ms;  // frame i's time
        double tolerance;               // half a bin where the samples fall
    };
    const Case cases[] = {
        {"steady 60 Hz", 600, [](int) { return 16.667; }, 0.03},
        {"a ramp across the fine bins", 2000, [](int i) { return 0.01 * i; }, 0.03},
        {"rare long stalls", 1000, [](int i) { return i % 97 == 0 ? 250.0 + i * 0.1 : 8.0; }, 0.6},
        {"beyond the last bin", 10, [](int i) { return 3000.0 + i; }, 1010.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::FrameStats stats;
        std::vector<double> samples;
        double now = 0.0;
        for (int i = 0; i < c.frames; ++i) {
            const double ms = c.ms(i);
            now += ms / 1000.0;
            stats.addFrame(now, ms / 1000.0);
            samples.push_back(ms);
        }
        EXPECT_EQ(stats.runFrames(), uint64_t(c.frames));
        EXPECT_DOUBLE_EQ(stats.runMaxMs(), *std::max_element(samples.begin(), samples.end()));
        for (double p : {1.0, 50.0, 90.0, 99.0, 99.9, 100.0})
            EXPECT_NEAR(stats.runPercentile(p), nearestRank(samples, p), c.tolerance) << p;
    }
}

TEST(FrameStats, TheLastSecondForgetsOlderFramesAndSkipsBadTimes) {
    eng::FrameStats stats;
    EXPECT_EQ(stats.lastSecond().frames, 0u);
    EXPECT_EQ(stats.runPercentile(50.0), 0.0);
    double now = 0.0;
    // Two seconds of slow frames, then one of fast ones: only the fast ones are in the window
    // (and the slow one that started exactly a second before the latest). Binary fractions,
    // so the clock adds up exactly.
    const double slow = 1.0 / 16.0, fast = 1.0 / 128.0;
    for (int i = 0; i < 32; ++i) stats.addFrame(now += slow, slow);
    for (int i = 0; i < 128; ++i) stats.addFrame(now += fast, fast);
    stats.addFrame(now, std::nan(""));
    stats.addFrame(now, -1.0);
    const eng::FrameStats::Window w = stats.lastSecond();
    EXPECT_EQ(w.frames, 129u);
    EXPECT_DOUBLE_EQ(w.medianMs, fast * 1000.0);
    EXPECT_DOUBLE_EQ(w.p99Ms, fast * 1000.0);
    EXPECT_EQ(stats.runFrames(), 160u);
    EXPECT_NEAR(stats.runPercentile(99.0), slow * 1000.0, 0.03);
}

}  // namespace
