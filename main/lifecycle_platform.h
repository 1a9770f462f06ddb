// LifecyclePlatform: the platform as the director sees it, with the window's hidden and shown
// events turned into the app's background and foreground calls.
//
// The director would stop and start its frame loop on those events by itself; the game's
// application delegate is meant to be the one that does it (and anything else it wants to do
// then), so this wrapper takes the two events out of the stream and calls the delegate
// instead: once per change, however many hide events the window system sends in a row.
#pragma once

#include <functional>

#include "engine/platform/platform.h"

namespace pelmora {

class LifecyclePlatform : public eng::Platform {
public:
    LifecyclePlatform(eng::Platform& inner, std::function<void()> enterBackground,
                      std::function<void()> enterForeground)
        : m_inner(inner),
          m_enterBackground(std::move(enterBackground)),
          m_enterForeground(std::move(enterForeground)) {}

    eng::Platform& inner() { return m_inner; }
    bool isInBackground() const { return m_inBackground; }

    bool open(const eng::WindowConfig& config) override { return m_inner.open(config); }
    void close() override { m_inner.close(); }
    // The inner platform's events without Hidden and Shown; those call the delegate during the
    // poll, so before any event of this poll is dispatched.
    void pollEvents(std::vector<eng::PlatformEvent>& out) override;
    eng::Size getWindowSize() const override { return m_inner.getWindowSize(); }
    eng::RenderDevice* getRenderDevice() override { return m_inner.getRenderDevice(); }
    bool isHeadless() const override { return m_inner.isHeadless(); }
    double getTime() const override { return m_inner.getTime(); }
    void waitForNextFrame(double frameInterval) override {
        m_inner.waitForNextFrame(frameInterval);
    }
    bool setFullscreen(bool fullscreen) override { return m_inner.setFullscreen(fullscreen); }
    bool isFullscreen() const override { return m_inner.isFullscreen(); }

private:
    eng::Platform& m_inner;
    std::function<void()> m_enterBackground;
    std::function<void()> m_enterForeground;
    std::vector<eng::PlatformEvent> m_events;  // reused between polls
    bool m_inBackground = false;
};

}  // namespace pelmora
