/*
 * Splits each poll's events in two: changes between hidden and shown become callbacks, and
 * everything else goes on to the caller in order.
 */
#include "main/lifecycle_platform.h"

namespace pelmora {

void LifecyclePlatform::pollEvents(std::vector<eng::PlatformEvent>& out) {
    m_events.clear();
    m_inner.pollEvents(m_events);
    for (const eng::PlatformEvent& event : m_events) {
        if (event.type == eng::PlatformEvent::Type::Hidden) {
            if (!m_inBackground) {
                // Set before the callback runs, so isInBackground() already reports the new state
                // inside it.
                m_inBackground = true;
                if (m_enterBackground) m_enterBackground();
            }
        } else if (event.type == eng::PlatformEvent::Type::Shown) {
            if (m_inBackground) {
                m_inBackground = false;
                if (m_enterForeground) m_enterForeground();
            }
        } else {
            out.push_back(event);
        }
    }
}

}  // namespace pelmora
