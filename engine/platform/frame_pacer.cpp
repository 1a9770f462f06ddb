#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace eng {

void FramePacer::reset(bool vsyncClaimed, double displayInterval) {
    *this = FramePacer();
    m_state = vsyncClaimed ? State::Probing : State::SelfPaced;
    if (std::isfinite(displayInterval) && displayInterval > 0.0)
        m_displayInterval = displayInterval;
}

void FramePacer::judge() {
    double* const end = m_intervals.data() + m_measured;
    double* const middle = m_intervals.data() + m_measured / 2;
    std::nth_element(m_intervals.data(), middle, end);
    m_measuredInterval = *middle;
    m_measured = 0;
    const bool waits = m_measuredInterval >= kWaitingShare * m_displayInterval;
    if (waits && m_state == State::Probing) {
        m_state = State::Trusted;
        m_verdict = Verdict::Trusted;
    } else if (!waits) {
        m_state = State::SelfPaced;
        m_verdict = Verdict::Failed;
    }
}

double FramePacer::gridSleep(double now, double interval) {
    if (m_nextStart < 0.0 || now > m_nextStart + interval) m_nextStart = now;
    const double sleep = std::max(0.0, m_nextStart - now);
    m_nextStart += interval;
    return sleep;
}

double FramePacer::sleepAfterFrame(double now, bool presented, double frameInterval) {
    m_verdict = Verdict::None;
    if (m_state != State::SelfPaced) {
        if (presented) {
            if (m_lastPresent >= 0.0) m_intervals[m_measured++] = now - m_lastPresent;
            m_lastPresent = now;
            if (m_measured == (m_state == State::Probing ? kProbeFrames : kCheckedFrames)) judge();
        } else {
            m_lastPresent = -1.0;  // the next interval would span frames that waited for nothing
        }
    }
    if (m_state == State::Trusted && presented) {
        // The present waited; the grid starts again from here should a frame not present.
        m_nextStart = -1.0;
        return 0.0;
    }
    // Never faster than the display can show: frames it never shows are only heat.
    const double interval = std::max(frameInterval > 0.0 ? frameInterval : 0.0, m_displayInterval);
    // On probation a present that waits must be free to hold the loop back by itself, so the
    // loop's own limit is set above the display's rate, at twice it.
    if (m_state == State::Probing && presented) return gridSleep(now, 0.5 * m_displayInterval);
    return gridSleep(now, interval);
}

}  // namespace eng
