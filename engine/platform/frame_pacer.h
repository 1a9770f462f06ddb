// FramePacer: how long a window's frame loop sleeps after a present.
//
// A renderer that says it waits for the display's refresh is believed only once its presents
// are seen to wait: some drivers (a virtual X server, a driver told to ignore the swap
// interval) report vsync and return at once. So a claimed vsync starts on probation: for the
// first kProbeFrames presents the loop runs at up to twice the display's rate (a present that
// waits holds it back to the refresh; one that does not shows it at once), and the median time
// from one present to the next decides. Near a refresh or longer: vsync is trusted and the loop
// sleeps no more. Shorter: the loop paces itself for the rest of the run. A trusted vsync is
// checked again over every kCheckedFrames presents, in case it stops holding (another display,
// a minimised window). A frame that presented nothing (a stopped game in the background) is
// paced too: no present waited for it.
//
// Self-paced frames start on a grid of one frame interval, so the rate is the interval's exactly
// on average, whatever the sleep's rounding; a loop that falls more than a frame behind (a
// stall) starts a new grid instead of running a burst of frames to catch up.
#pragma once

#include <array>

namespace eng {

class FramePacer {
public:
    static constexpr int kProbeFrames = 12;
    static constexpr int kCheckedFrames = 60;
    // A median present interval under this share of a refresh says the presents do not wait.
    static constexpr double kWaitingShare = 0.75;

    // vsyncClaimed: what the renderer reports (false for a renderer known never to wait, such
    // as SDL's software one on a window). displayInterval: seconds per refresh of the display
    // the window is on (1/60 when unknown).
    void reset(bool vsyncClaimed, double displayInterval);

    // Called once per frame after the frame's work, at time `now` (seconds, monotonic).
    // presented: whether this frame presented. frameInterval: the director's frame interval.
    // Returns the seconds to sleep before the next frame.
    double sleepAfterFrame(double now, bool presented, double frameInterval);

    bool trustsVsync() const { return m_state == State::Trusted; }
    // True once, on the frame where the probe found vsync to hold (for a log line).
    bool vsyncJustTrusted() const { return m_verdict == Verdict::Trusted; }
    // True once, on the frame where vsync was found not to hold (for a log line).
    bool vsyncJustFailed() const { return m_verdict == Verdict::Failed; }
    // The median present interval of the last probe or check that ended (seconds).
    double measuredInterval() const { return m_measuredInterval; }
    double displayInterval() const { return m_displayInterval; }

private:
    enum class State { SelfPaced, Probing, Trusted };
    enum class Verdict { None, Trusted, Failed };

    // Ends a probe or a check over the intervals measured so far.
    void judge();
    double gridSleep(double now, double interval);

    State m_state = State::SelfPaced;
    Verdict m_verdict = Verdict::None;
    double m_displayInterval = 1.0 / 60.0;
    double m_measuredInterval = 0.0;
    double m_lastPresent =
        -1.0;  // time of the last presented frame's end; -1: none to measure from
    std::array<double, kCheckedFrames> m_intervals{};  // present intervals of the current window
    int m_measured = 0;                                // how many of them are filled
    double m_nextStart = -1.0;  // when the next paced frame may start; -1: no grid yet
};

}  // namespace eng
