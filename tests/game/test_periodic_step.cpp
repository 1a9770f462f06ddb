// The game's periodic steps at an exact 60 frames a second: a step of a whole number of frames
// fires on exactly that frame, however the float sum of the frame times rounds.
#include <gtest/gtest.h>

#include "app/PeriodicStep.h"

namespace {

// The frames, counted from 1, on which the step fires during `frames` frames of 1/60 s.
std::vector<int> FiringFrames(float period, int frames, float dt = 1.f / 60.f) {
    std::vector<int> fired;
    float tick = 0.f;
    for (int frame = 1; frame <= frames; ++frame)
        if (PeriodicStep(tick, dt, period)) fired.push_back(frame);
    return fired;
}

struct Case {
    float period;
    int every;  // frames between two steps
};

TEST(PeriodicStep, FiresEveryWholeNumberOfFramesThatThePeriodHolds) {
    // 1 s is the level clock and the buff countdowns, 3 s the extra-fruit bursts, 0.5 s and 0.1 s
    // the spawner's rhythm; 0.025 s lies between one and two frames, 0 fires every frame.
    for (const Case c : {Case{1.f, 60}, Case{3.f, 180}, Case{1.5f, 90}, Case{0.5f, 30},
                         Case{0.1f, 6}, Case{0.025f, 2}, Case{1.f / 60.f, 1}, Case{0.f, 1}}) {
        const int frames = c.every * 20;
        const std::vector<int> fired = FiringFrames(c.period, frames);
        ASSERT_EQ(int(fired.size()), 20) << "period " << c.period;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(fired[i], (i + 1) * c.every) << "period " << c.period << ", step " << i + 1;
    }
}

TEST(PeriodicStep, FiresOnceForALongFrameAndNotJustBeforeThePeriod) {
    float tick = 0.f;
    EXPECT_TRUE(PeriodicStep(tick, 2.5f, 1.f)) << "a long frame still gives its step";
    EXPECT_EQ(tick, 0.f) << "and drops what lay beyond the period";
    EXPECT_FALSE(PeriodicStep(tick, 0.999f, 1.f)) << "a millisecond short is not due";
    EXPECT_TRUE(PeriodicStep(tick, 0.001f, 1.f));
}

}  // namespace
