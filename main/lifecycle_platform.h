// LifecyclePlatform: the platform as the director sees it, with the window's hidden and shown
// events turned into the app's background and foreground calls.
//
// The director would stop and start its frame loop on those events by itself; the game's
// application delegate is meant to be the one that does it (and anything else it wants to do
// then), so this wrapper takes the two events out of the stream and calls the delegate
// instead: once per change, however many hide events the window system sends in a row.
#pragma once

#include <functional>

#include "engine/platform/forwarding_platform.h"

namespace pelmora {

class LifecyclePlatform : public eng::ForwardingPlatform {
public:
    LifecyclePlatform(eng::Platform& inner, std::function<void()> enterBackground,
                      std::function<void()> enterForeground)
        : ForwardingPlatform(inner),
          m_enterBackground(std::move(enterBackground)),
          m_enterForeground(std::move(enterForeground)) {}

    bool isInBackground() const { return m_inBackground; }

    // The inner platform's events without Hidden and Shown; those call the delegate during the
    // poll, so before any event of this poll is dispatched.
    void pollEvents(std::vector<eng::PlatformEvent>& out) override;

private:
    std::function<void()> m_enterBackground;
    std::function<void()> m_enterForeground;
    std::vector<eng::PlatformEvent> m_events;  // reused between polls
    bool m_inBackground = false;
};

}  // namespace pelmora
