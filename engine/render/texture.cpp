/*
 * Turns a decoded image or an existing device id into a reference-counted texture stamped with the
 * serial of the device current at that moment. Both factories return an autoreleased object, so a
 * caller that keeps it must retain it. The destructor finds the device by that serial instead of
 * using the current one, so a texture that outlives its device leaves a newer device alone.
 */
#include "engine/render/texture.h"

#include "engine/base/log.h"

namespace eng {

RenderDevice* currentRenderDevice() {
    return RenderDevice::current();
}

Texture2D* Texture2D::createWithImage(const Image& image, const std::string& path) {
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) {
        ENG_ERROR("texture %s: empty or truncated image", path.c_str());
        return nullptr;
    }
    TextureId id = 0;
    RenderDevice* device = currentRenderDevice();
    // With no device the id stays 0 and the texture is still made; only a device that returns 0
    // leads to null.
    if (device) {
        id = device->createTexture(image);
        if (id == 0) {
            ENG_ERROR("texture %s: the render device refused a %d x %d image", path.c_str(),
                      image.width, image.height);
            return nullptr;
        }
    }
    auto* texture = new Texture2D();
    texture->m_id = id;
    texture->m_width = image.width;
    texture->m_height = image.height;
    texture->m_deviceSerial = device ? device->getSerial() : 0;
    texture->m_path = path;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithId(TextureId id, int width, int height) {
    RenderDevice* device = currentRenderDevice();
    auto* texture = new Texture2D();
    texture->m_id = id;
    texture->m_width = width;
    texture->m_height = height;
    texture->m_deviceSerial = device ? device->getSerial() : 0;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    if (m_id == 0) return;
    if (RenderDevice* device = RenderDevice::findLive(m_deviceSerial)) device->destroyTexture(m_id);
}

bool Texture2D::isOnCurrentDevice() const {
    RenderDevice* device = currentRenderDevice();
    // A texture stamped 3 fails once device 4 is current, and one stamped 0 fails as soon as a
    // device exists.
    return m_deviceSerial == (device ? device->getSerial() : 0);
}

}  // namespace eng
