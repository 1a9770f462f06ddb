// ForwardingPlatform: a platform that hands every call to another one. A layer over the real
// platform (the lifecycle's background and foreground, the computer player's finger) derives
// from it and overrides only what it changes, usually pollEvents; a call added to Platform later
// reaches the inner platform through every layer without each one having to learn it.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace eng {

class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : m_inner(inner) {}

    Platform& inner() { return m_inner; }

    bool open(const WindowConfig& config) override { return m_inner.open(config); }
    void close() override { m_inner.close(); }
    void pollEvents(std::vector<PlatformEvent>& out) override { m_inner.pollEvents(out); }
    Size getWindowSize() const override { return m_inner.getWindowSize(); }
    RenderDevice* getRenderDevice() override { return m_inner.getRenderDevice(); }
    bool isHeadless() const override { return m_inner.isHeadless(); }
    double getTime() const override { return m_inner.getTime(); }
    void waitForNextFrame(double frameInterval) override {
        m_inner.waitForNextFrame(frameInterval);
    }
    bool setFullscreen(bool fullscreen) override { return m_inner.setFullscreen(fullscreen); }
    bool isFullscreen() const override { return m_inner.isFullscreen(); }
    bool setWindowIcon(const std::string& resource) override {
        return m_inner.setWindowIcon(resource);
    }

protected:
    Platform& m_inner;
};

}  // namespace eng
