// RenderDevice: the renderer side of the platform glue. The only drawing the engine needs:
// textured or plain coloured triangles, render targets, clear, present, read back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

// Same layout as SDL_Vertex so a batch goes to the device without a copy. Positions are in
// device pixels (origin top left) when they reach the device, in design points before that.
struct Vertex {
    float x = 0.f, y = 0.f;
    Color4B color;
    float u = 0.f, v = 0.f;
};
static_assert(sizeof(Vertex) == 20, "Vertex must match SDL_Vertex");

using TextureId = uint32_t;  // 0 means "no texture": plain coloured triangles

enum class BlendMode { Alpha, Additive };

// RGBA8 pixels, straight (not premultiplied) alpha, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4
    // The transparent texels beside visible ones already hold their neighbours' colour
    // (edge_bleed.h): set by the decoder for a file the asset generator bled as it wrote it,
    // so the upload leaves the texels as they are. False for everything else, which is bled
    // when it becomes a texture.
    bool edgesBled = false;
    bool empty() const { return width <= 0 || height <= 0; }
};

class RenderDevice;

// A frame to the screen kept as its maker queued it: turned into draws only when somebody reads
// the pixels, so frames nobody looks at cost no batching. Its owner keeps it unchanged until it
// hands over the next one, or tells the device to forget it.
class DeferredFrame {
public:
    // Issues the frame's draws on `device`, which takes them at once.
    virtual void drawNow(RenderDevice& device) = 0;
    virtual bool usesTexture(TextureId id) const = 0;

protected:
    ~DeferredFrame() = default;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Process-wide unique number of this device (never 0). A texture remembers the serial of the
    // device it lives on, so one that outlives its device (a cache kept across a platform
    // change) is recognised as stale and its release does nothing.
    uint64_t getSerial() const { return m_serial; }
    // The device with that serial while it exists, else null. Main thread.
    static RenderDevice* findLive(uint64_t serial);

    // The device that textures are made for now, or null (nothing to draw on). The render side
    // does not know where that is: the owner of the platform (the director) tells it once with
    // setCurrentLookup, and each call asks again, since a platform's device comes and goes with
    // its window. Main thread.
    static RenderDevice* current();
    using CurrentLookup = RenderDevice* (*)();
    static void setCurrentLookup(CurrentLookup lookup);  // null: no device from now on

    virtual TextureId createTexture(const Image& image) = 0;
    // A texture that can be drawn into with setRenderTarget and then drawn like any other.
    virtual TextureId createRenderTarget(int width, int height) = 0;
    virtual void destroyTexture(TextureId id) = 0;
    // 0 draws to the screen again.
    virtual void setRenderTarget(TextureId id) = 0;
    virtual void clear(const Color4B& color) = 0;
    // indices may be null (then every three vertices make a triangle).
    virtual void drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, BlendMode blend) = 0;
    // Pixel size of the current target.
    virtual Size getOutputSize() const = 0;
    virtual void present() = 0;
    // The screen as last drawn (before present on a window; any time headless).
    virtual bool readPixels(Image& out) = 0;

    // True when draws to the current target would only be kept, not rasterised: a frame can
    // then be handed over whole with keepFrame instead of being drawn.
    virtual bool defersDraws() const { return false; }
    // Only while defersDraws(): `frame` is drawn at its place among the draws kept since the
    // last clear of the screen, if the pixels are read before the next clear. Textures it uses
    // outlive their destruction until then.
    virtual void keepFrame(DeferredFrame* frame) { (void)frame; }
    // The owner of a kept frame is going away: never draw it.
    virtual void forgetFrame(const DeferredFrame* frame) { (void)frame; }

private:
    uint64_t m_serial;
};

}  // namespace eng
