// FramePacer: how long a window's frame loop sleeps after a present.
//
// A renderer that says it waits for the display's refresh is believed only while its presents
// do wait: some drivers (SDL's software renderer on a window, a virtual X server, a driver told
// to ignore the swap interval) report vsync and return at once. So the pacer watches the time
// from one present to the next; when most frames of a window of kCheckedFrames come in under
// half a display refresh, it stops trusting vsync and paces the loop itself for the rest of the
// run. A frame that presented nothing (a stopped game in the background) is paced too: no
// present waited for it.
//
// Self-paced frames start on a grid of one frame interval, so the rate is the interval's exactly
// on average, whatever the sleep's rounding; a loop that falls more than a frame behind (a
// stall) starts a new grid instead of running a burst of frames to catch up.
#pragma once

namespace eng {

class FramePacer {
public:
    static constexpr int kCheckedFrames = 60;
    // Frames of a check window that must be short for vsync to count as not holding.
    static constexpr int kShortFramesForNoVsync = 45;

    // vsyncClaimed: what the renderer reports. displayInterval: seconds per refresh of the
    // display the window is on (1/60 when unknown).
    void reset(bool vsyncClaimed, double displayInterval);

    // Called once per frame after the frame's work, at time `now` (seconds, monotonic).
    // presented: whether this frame presented. frameInterval: the director's frame interval.
    // Returns the seconds to sleep before the next frame.
    double sleepAfterFrame(double now, bool presented, double frameInterval);

    bool trustsVsync() const { return m_trustVsync; }
    // True once, on the frame where vsync was found not to hold (for a log line).
    bool vsyncJustFailed() const { return m_vsyncJustFailed; }
    double displayInterval() const { return m_displayInterval; }

private:
    bool m_trustVsync = false;
    bool m_vsyncJustFailed = false;
    double m_displayInterval = 1.0 / 60.0;
    double m_lastPresent = -1.0;  // time of the last presented frame's end; -1 before the first
    int m_checked = 0;            // presented frames measured in the current check window
    int m_short = 0;              // of those, frames under half a display refresh
    double m_nextStart = -1.0;    // when the next self-paced frame may start; -1: no grid yet
};

}  // namespace eng
