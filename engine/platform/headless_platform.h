// HeadlessPlatform: no window and no SDL video. Draws into an offscreen software target of the
// window's size, rasterising a frame only when its pixels are read (a screenshot); takes its
// input from injectEvent(), and keeps a simulated clock, so a run is the same on every machine.
#pragma once

#include <memory>
#include <vector>

#include "engine/platform/platform.h"

namespace eng {

class SdlRenderDevice;

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;

    // Makes the offscreen target of config.width x config.height pixels (one pixel per point).
    bool open(const WindowConfig& config) override;
    void close() override;
    // Hands out every injected event, in order, once.
    void pollEvents(std::vector<PlatformEvent>& out) override;
    Size getWindowSize() const override;
    RenderDevice* getRenderDevice() override;
    bool isHeadless() const override { return true; }
    // The simulated clock: starts at 0, moves only by advanceTime() and waitForNextFrame().
    double getTime() const override { return m_time; }
    // Returns at once after moving the clock on by frameInterval, so Director::run() gives
    // frames of exactly that length.
    void waitForNextFrame(double frameInterval) override;

    // Queued for the next pollEvents (window points, origin top left).
    void injectEvent(const PlatformEvent& event);
    void advanceTime(double seconds);
    SdlRenderDevice* getSdlRenderDevice() const { return m_device.get(); }

private:
    Size m_size{640.f, 360.f};
    std::unique_ptr<SdlRenderDevice> m_device;
    std::vector<PlatformEvent> m_events;
    double m_time = 0.0;
};

}  // namespace eng
