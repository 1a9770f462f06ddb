// Texture2D: an image on the render device. One texel is one design point.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/render_device.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Uploads the image through the director's render device; null when that fails.
    static Texture2D* createWithImage(const Image& image, const std::string& path = "");
    // Wraps a device texture (render targets); takes ownership of the id.
    static Texture2D* createWithId(TextureId id, int width, int height);
    ~Texture2D() override;

    TextureId getId() const { return m_id; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    const std::string& getPath() const { return m_path; }

private:
    Texture2D() = default;
    TextureId m_id = 0;
    int m_width = 0;
    int m_height = 0;
    std::string m_path;
};

}  // namespace eng
