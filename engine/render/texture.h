// Texture2D: an image on the render device. One texel is one design point.
//
// With no render device (logic tests that run without a platform) a texture still records its
// size, so sprites get their content size; it simply has no device id and draws nothing.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/render_device.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Uploads the image through the director's render device; null (and a log line) when the
    // device refuses it. Main thread.
    static Texture2D* createWithImage(const Image& image, const std::string& path = "");
    // Wraps a device texture (render targets) of the director's current device; takes ownership
    // of the id.
    static Texture2D* createWithId(TextureId id, int width, int height);
    ~Texture2D() override;

    TextureId getId() const { return m_id; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const {
        return {static_cast<float>(m_width), static_cast<float>(m_height)};
    }
    const std::string& getPath() const { return m_path; }
    // Serial of the device the texture lives on; 0 when it was made without one.
    uint64_t getDeviceSerial() const { return m_deviceSerial; }
    // True when the texture belongs to the director's current device (or both are absent):
    // a cached texture from an earlier device must be loaded again.
    bool isOnCurrentDevice() const;

private:
    Texture2D() = default;
    TextureId m_id = 0;
    int m_width = 0;
    int m_height = 0;
    uint64_t m_deviceSerial = 0;
    std::string m_path;
};

// RenderDevice::current(): the director's render device, or null (no director, no platform, or
// a platform without drawing).
RenderDevice* currentRenderDevice();

}  // namespace eng
