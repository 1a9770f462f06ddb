/*
 * Plays the platform's part with an offscreen device, a queue of injected events and a clock that
 * is a plain number. getRenderDevice() returns null until open() has succeeded and again after
 * close(). The queue and the clock need no open device, and close() leaves both as they are.
 */
#include "engine/platform/headless_platform.h"

#include "engine/base/log.h"
#include "engine/render/sdl_render_device.h"

namespace eng {

HeadlessPlatform::HeadlessPlatform() = default;
HeadlessPlatform::~HeadlessPlatform() {
    close();
}

bool HeadlessPlatform::open(const WindowConfig& config) {
    if (config.width <= 0 || config.height <= 0) {
        ENG_ERROR("headless: a %d x %d window cannot be made", config.width, config.height);
        return false;
    }
    m_fullscreen = config.fullscreen;
    m_device = SdlRenderDevice::createOffscreen(config.width, config.height);
    if (!m_device) return false;
    // Most headless frames are never looked at: only a read of the pixels rasterises one.
    m_device->setRasteriseOnDemand(true);
    // Set only once the device exists, so a failed open() keeps the earlier size.
    m_size = Size(static_cast<float>(config.width), static_cast<float>(config.height));
    return true;
}

void HeadlessPlatform::close() {
    m_device.reset();
}

void HeadlessPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    out.insert(out.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

Size HeadlessPlatform::getWindowSize() const {
    return m_size;
}

RenderDevice* HeadlessPlatform::getRenderDevice() {
    return m_device.get();
}

void HeadlessPlatform::waitForNextFrame(double frameInterval) {
    // Zero and negative intervals are ignored: the clock never runs backwards.
    if (frameInterval > 0.0) m_time += frameInterval;
}

void HeadlessPlatform::injectEvent(const PlatformEvent& event) {
    m_events.push_back(event);
}

void HeadlessPlatform::advanceTime(double seconds) {
    if (seconds > 0.0) m_time += seconds;
}

}  // namespace eng
