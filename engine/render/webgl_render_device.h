// WebGlRenderDevice: RenderDevice on WebGL 1 (OpenGL ES 2).
//
// One shader draws everything: textured triangles multiply the texture by the vertex colour,
// plain ones sample a white texel. Textures are straight-alpha RGBA with linear filtering, their
// transparent rims bled as on the desktop, and clamped edges (WebGL 1 allows no other wrap for
// sizes that are not powers of two), blended as the desktop blends them: alpha (source over,
// alpha accumulating) or additive (colour added, the target's alpha kept); an opaque picture at
// full opacity is copied. Render targets are textures bound to a framebuffer; they are drawn
// upside down into it, so that their rows lie top first like a loaded picture's and sample the
// same way. Indices go to the GPU as 32-bit (the OES_element_index_uint extension, which every
// WebGL 1 browser has); without it, indexed draws are unrolled.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/render_device.h"

namespace eng {

class WebGlRenderDevice : public RenderDevice {
public:
    // On the current WebGL context, whose drawing buffer is width x height pixels. Null (with
    // a log line) when the shader cannot be built.
    static std::unique_ptr<WebGlRenderDevice> create(int width, int height);
    ~WebGlRenderDevice() override;

    // The drawing buffer was resized.
    void setScreenSize(int width, int height);

    TextureId createTexture(const Image& image) override;
    TextureId createRenderTarget(int width, int height) override;
    void destroyTexture(TextureId id) override;
    void setRenderTarget(TextureId id) override;
    void clear(const Color4B& color) override;
    void drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount, BlendMode blend) override;
    Size getOutputSize() const override;
    void present() override {}
    bool readPixels(Image& out) override;

private:
    struct Entry {
        unsigned texture = 0;
        unsigned framebuffer = 0;  // render targets only
        int width = 0;
        int height = 0;
        bool opaque = false;  // every texel has alpha 255
    };
    WebGlRenderDevice() = default;
    bool setUp();
    void bindTarget();

    unsigned m_program = 0;
    unsigned m_buffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_white = 0;           // 1 x 1 white texture for plain triangles
    int m_projection = -1;          // uniform location
    int m_width = 0, m_height = 0;  // the screen's drawing buffer
    bool m_uintIndices = false;     // OES_element_index_uint is on
    int m_blend =
        -1;  // blend state last set (a BlendMode, or no blending); -1 before the first draw
    TextureId m_target = 0;  // current render target, 0 = screen
    std::unordered_map<TextureId, Entry> m_textures;
    std::vector<Vertex> m_unrolled;  // indexed draws without 32-bit indices
};

}  // namespace eng
