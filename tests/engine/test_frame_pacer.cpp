// The window's frame loop on a simulated clock: a renderer's vsync is believed only while its
// presents wait, and a loop that paces itself runs at the frame interval, never faster than the
// display, without a burst after a stall.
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
};

// Frames of `workSeconds` each for `seconds` of simulated time.
PacedRun runFor(const Display& display, double seconds, double workSeconds, bool presents = true) {
    eng::FramePacer pacer;
    const double refresh = 1.0 / display.refreshHz;
    pacer.reset(display.vsyncClaimed, refresh);
    PacedRun run;
    double t = 0.0;
    while (t < seconds) {
        t += workSeconds;
        if (presents && display.presentsWait) t = std::ceil(t / refresh - 1e-9) * refresh;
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
        // One check window runs unpaced (about 60 ms) before the loop paces itself.
        {"vsync claimed but presents return at once",
         {true, false, 60},
         true,
         600 + eng::FramePacer::kCheckedFrames,
         false},
        {"no vsync", {false, false, 60}, true, 600, false},
        {"no vsync on a 30 Hz display", {false, false, 30}, true, 300, false},
        {"no vsync on a 144 Hz display keeps the frame interval",
         {false, false, 144},
         true,
         600,
         false},
        {"a stopped game that presents nothing, vsync or not", {true, true, 60}, false, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PacedRun run = runFor(c.display, 10.0, 0.001, c.presents);
        EXPECT_NEAR(run.frames, c.framesIn10s, 2);
        EXPECT_EQ(run.trustsVsyncAtEnd, c.trustsVsync);
        if (c.display.vsyncClaimed && c.display.presentsWait && c.presents) {
            EXPECT_EQ(run.slept, 0.0) << "a present that waited is never slept after";
        }
    }
}

TEST(FramePacer, HeavyFramesUnderVsyncAreNotMistakenForAMissingVsync) {
    // Every frame misses a refresh (work of 20 ms at 60 Hz): slow, but the presents do wait.
    const PacedRun run = runFor({true, true, 60}, 10.0, 0.020);
    EXPECT_TRUE(run.trustsVsyncAtEnd);
    EXPECT_EQ(run.slept, 0.0);
}

TEST(FramePacer, FindsAFalseVsyncWithinOneCheckWindowAndSaysSoOnce) {
    eng::FramePacer pacer;
    pacer.reset(true, 1.0 / 60.0);
    double t = 0.0;
    int failures = 0, firstSelfPacedFrame = -1;
    for (int frame = 0; frame < 5 * eng::FramePacer::kCheckedFrames; ++frame) {
        t += 0.001;
        const double sleep = pacer.sleepAfterFrame(t, true, 1.0 / 60.0);
        failures += pacer.vsyncJustFailed() ? 1 : 0;
        if (sleep > 0.0 && firstSelfPacedFrame < 0) firstSelfPacedFrame = frame;
        t += sleep;
    }
    EXPECT_EQ(failures, 1);
    // The first frame has no period to measure; the frame that ends the window starts the grid,
    // and the one after it is the first to sleep.
    EXPECT_EQ(firstSelfPacedFrame, eng::FramePacer::kCheckedFrames + 1);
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
