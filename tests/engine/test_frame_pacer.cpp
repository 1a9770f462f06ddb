// The window's frame loop on a simulated clock: a renderer's vsync is believed only once its
// presents are seen to wait and only while they do, and a loop that paces itself runs at the
// frame interval, never faster than the display, without a burst after a stall.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/frame_pacer.h"

namespace {

struct Display {
    bool vsyncClaimed;
    bool presentsWait;  // whether a present really blocks until the next refresh
    double refreshHz;
};

struct PacedRun {
    long frames = 0;
    double slept = 0.0;
    bool trustsVsyncAtEnd = false;
    double shortestInterval = 1e9;  // from one frame's end to the next's
};

// Frames of `workSeconds` each for `seconds` of simulated time.
PacedRun runFor(const Display& display, double seconds, double workSeconds, bool presents = true) {
    eng::FramePacer pacer;
    const double refresh = 1.0 / display.refreshHz;
    pacer.reset(display.vsyncClaimed, refresh);
    PacedRun run;
    double t = 0.0, lastEnd = -1.0;
    while (t < seconds) {
        t += workSeconds;
        if (presents && display.presentsWait) t = std::ceil(t / refresh - 1e-9) * refresh;
        // From the third frame: the first frame starts the grid, so the second follows at once.
        if (run.frames >= 2) run.shortestInterval = std::min(run.shortestInterval, t - lastEnd);
        lastEnd = t;
        const double sleep = pacer.sleepAfterFrame(t, presents, 1.0 / 60.0);
        EXPECT_GE(sleep, 0.0);
        run.slept += sleep;
        t += sleep;
        ++run.frames;
    }
    run.trustsVsyncAtEnd = pacer.trustsVsync();
    return run;
}

}  // namespace

TEST(FramePacer, RunsAtTheDisplaysRateOrTheFrameIntervalWhicheverIsSlower) {
    struct Case {
        const char* name;
        Display display;
        bool presents;
        long framesIn10s;  // within two frames
        bool trustsVsync;
    };
    const Case cases[] = {
        {"vsync that holds at 60 Hz", {true, true, 60}, true, 600, true},
        {"vsync that holds at 144 Hz keeps the display's rate",
         {true, true, 144},
         true,
         1440,
         true},
        // The probe runs at twice the display's rate (about 0.2 s) before the loop paces itself.
        {"vsync claimed but presents return at once",
         {true, false, 60},
         true,
         600 + eng::FramePacer::kProbeFrames / 2,
         false},
        {"no vsync", {false, false, 60}, true, 600, false},
        {"no vsync on a 30 Hz display", {false, false, 30}, true, 300, false},
        {"no vsync on a 144 Hz display keeps the frame interval",
         {false, false, 144},
         true,
         600,
         false},
        // A vsync never seen to wait is never trusted.
        {"a stopped game that presents nothing, vsync or not", {true, true, 60}, false, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PacedRun run = runFor(c.display, 10.0, 0.001, c.presents);
        EXPECT_NEAR(run.frames, c.framesIn10s, 2);
        EXPECT_EQ(run.trustsVsyncAtEnd, c.trustsVsync);
        if (c.display.vsyncClaimed && c.display.presentsWait && c.presents) {
            EXPECT_EQ(run.slept, 0.0) << "a present that waited is never slept after";
        }
        // Not even the probe of a false vsync runs faster than twice the display's rate.
        EXPECT_GE(run.shortestInterval, 0.5 / c.display.refreshHz - 1e-9);
    }
}

TEST(FramePacer, AFalseVsyncWithSlowFramesIsStillFound) {
    // Presents that return at once after 12 ms of work: 83 frames a second on a 60 Hz display.
    // Such frames are never under half a refresh, but they are faster than the display.
    const PacedRun run = runFor({true, false, 60}, 10.0, 0.012);
    EXPECT_FALSE(run.trustsVsyncAtEnd);
    EXPECT_NEAR(run.frames, 600, eng::FramePacer::kProbeFrames / 2);
}

TEST(FramePacer, ATrustedVsyncThatStopsHoldingIsPacedWithinTwoChecks) {
    eng::FramePacer pacer;
    pacer.reset(true, 1.0 / 60.0);
    const double refresh = 1.0 / 60.0;
    double t = 0.0;
    int frame = 0;
    for (; frame < 120; ++frame) {  // a display that waits
        t = std::ceil((t + 0.001) / refresh - 1e-9) * refresh;
        t += pacer.sleepAfterFrame(t, true, refresh);
    }
    ASSERT_TRUE(pacer.trustsVsync());
    int failures = 0, framesUntilPaced = -1;
    for (int k = 0; k < 3 * eng::FramePacer::kCheckedFrames; ++k) {  // then presents that do not
        t += 0.001;
        const double sleep = pacer.sleepAfterFrame(t, true, refresh);
        failures += pacer.vsyncJustFailed() ? 1 : 0;
        if (!pacer.trustsVsync() && framesUntilPaced < 0) framesUntilPaced = k;
        t += sleep;
    }
    EXPECT_EQ(failures, 1);
    EXPECT_GE(framesUntilPaced, 0);
    // The check under way when the presents stop waiting still has a majority that waited.
    EXPECT_LE(framesUntilPaced, 2 * eng::FramePacer::kCheckedFrames);
}

TEST(FramePacer, HeavyFramesUnderVsyncAreNotMistakenForAMissingVsync) {
    // Every frame misses a refresh (work of 20 ms at 60 Hz): slow, but the presents do wait.
    const PacedRun run = runFor({true, true, 60}, 10.0, 0.020);
    EXPECT_TRUE(run.trustsVsyncAtEnd);
    EXPECT_EQ(run.slept, 0.0);
}

TEST(FramePacer, TellsAFalseVsyncFromATrueOneAtTheEndOfTheProbeAndSaysSoOnce) {
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "presents wait" : "presents return at once");
        const double refresh = 1.0 / 60.0;
        eng::FramePacer pacer;
        pacer.reset(true, refresh);
        double t = 0.0;
        int verdicts = 0, verdictFrame = -1;
        for (int frame = 0; frame < 5 * eng::FramePacer::kCheckedFrames; ++frame) {
            t += 0.001;
            if (waits) t = std::ceil(t / refresh - 1e-9) * refresh;
            t += pacer.sleepAfterFrame(t, true, refresh);
            if (pacer.vsyncJustFailed() || pacer.vsyncJustTrusted()) {
                ++verdicts;
                verdictFrame = frame;
                EXPECT_EQ(pacer.vsyncJustTrusted(), waits);
                EXPECT_NEAR(pacer.measuredInterval(), waits ? refresh : refresh / 2, 1e-6);
            }
        }
        EXPECT_EQ(verdicts, 1);
        // The first frame has no interval to measure.
        EXPECT_EQ(verdictFrame, eng::FramePacer::kProbeFrames);
        EXPECT_EQ(pacer.trustsVsync(), waits);
    }
}

TEST(FramePacer, AStallStartsANewGridInsteadOfABurstOfFrames) {
    eng::FramePacer pacer;
    pacer.reset(false, 1.0 / 60.0);
    double t = 0.0;
    for (int frame = 0; frame < 10; ++frame)
        t += 0.001 + pacer.sleepAfterFrame(t + 0.001, true, 1.0 / 60.0);
    t += 1.0;  // a dragged window, a debugger
    for (int frame = 0; frame < 10; ++frame) {
        t += 0.001;
        const double sleep = pacer.sleepAfterFrame(t, true, 1.0 / 60.0);
        if (frame > 0) {
            EXPECT_NEAR(sleep, 1.0 / 60.0 - 0.001, 1e-9) << "frame " << frame;
        }
        t += sleep;
    }
}

TEST(FramePacer, ADisplayOfUnknownRateCountsAsSixtyHertz) {
    for (double interval : {0.0, -1.0, double(NAN), double(INFINITY)}) {
        eng::FramePacer pacer;
        pacer.reset(false, interval);
        EXPECT_DOUBLE_EQ(pacer.displayInterval(), 1.0 / 60.0);
    }
}
