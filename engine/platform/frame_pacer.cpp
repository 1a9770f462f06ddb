#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <cmath>

namespace eng {

void FramePacer::reset(bool vsyncClaimed, double displayInterval) {
    *this = FramePacer();
    m_trustVsync = vsyncClaimed;
    if (std::isfinite(displayInterval) && displayInterval > 0.0)
        m_displayInterval = displayInterval;
}

double FramePacer::sleepAfterFrame(double now, bool presented, double frameInterval) {
    m_vsyncJustFailed = false;
    if (m_trustVsync && presented) {
        if (m_lastPresent >= 0.0) {
            ++m_checked;
            if (now - m_lastPresent < 0.5 * m_displayInterval) ++m_short;
        }
        m_lastPresent = now;
        if (m_checked == kCheckedFrames) {
            if (m_short >= kShortFramesForNoVsync) {
                m_trustVsync = false;
                m_vsyncJustFailed = true;
            }
            m_checked = m_short = 0;
        }
        if (m_trustVsync) {
            // The present waited; the grid starts again from here should a frame not present.
            m_nextStart = -1.0;
            return 0.0;
        }
    }
    // Never faster than the display can show: frames it never shows are only heat.
    const double interval = std::max(frameInterval > 0.0 ? frameInterval : 0.0, m_displayInterval);
    if (m_nextStart < 0.0 || now > m_nextStart + interval) m_nextStart = now;
    const double sleep = std::max(0.0, m_nextStart - now);
    m_nextStart += interval;
    return sleep;
}

}  // namespace eng
