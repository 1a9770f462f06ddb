// SdlRenderDevice: RenderDevice on SDL_Renderer.
//
// On a window: an accelerated renderer with vsync, falling back to SDL's software renderer.
// Offscreen (headless): the software renderer drawing into a surface of the window's size; no
// SDL video initialisation is needed and the pixels can be read at any time.
//
// Rasterising on demand (headless): nobody looks at most frames, so draws to the screen are
// kept instead of rasterised; readPixels() rasterises what is kept first, so it reads exactly
// the pixels that drawing at once would have left. A clear of the screen drops what was kept
// before it (it would be painted over). Draws into render targets go through at once: a target
// may be drawn from in a later frame. A renderer may hand a whole frame over unbatched
// (keepFrame); it is drawn the same way, at its place among the kept draws.
//
// Textures are straight-alpha RGBA drawn with SDL's ordinary blending (alpha or additive) and
// linear filtering (in a window; SDL's software rasteriser samples rotated pictures nearest).
// Texture ids are unique across every device of the process, so an id from a device that is gone
// never names a texture of the next one.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/render_device.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace eng {

class SdlRenderDevice : public RenderDevice {
public:
    // Null (with a log line) when SDL gives no renderer at all for the window.
    static std::unique_ptr<SdlRenderDevice> createForWindow(SDL_Window* window);
    // Null (with a log line) for a size SDL cannot make a surface of.
    static std::unique_ptr<SdlRenderDevice> createOffscreen(int width, int height);
    ~SdlRenderDevice() override;

    TextureId createTexture(const Image& image) override;
    TextureId createRenderTarget(int width, int height) override;
    void destroyTexture(TextureId id) override;
    void setRenderTarget(TextureId id) override;
    void clear(const Color4B& color) override;
    void drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount, BlendMode blend) override;
    Size getOutputSize() const override;
    void present() override;
    bool readPixels(Image& out) override;
    bool defersDraws() const override { return m_onDemand && m_target == 0 && !m_rasterising; }
    void keepFrame(DeferredFrame* frame) override;
    void forgetFrame(const DeferredFrame* frame) override;

    // Off by default; turning it off rasterises what is kept.
    void setRasteriseOnDemand(bool onDemand);
    bool isRasterisingOnDemand() const { return m_onDemand; }
    // Draws kept and not yet rasterised (tests and benchmarks); a kept frame counts as one.
    size_t getKeptDrawCount() const { return m_kept.size() + (m_frame ? 1 : 0); }

    bool isSoftware() const { return m_software; }
    // What the renderer reports; FramePacer checks whether its presents really wait.
    bool hasVsync() const { return m_vsync; }
    // Presents that reached the screen since the device was made.
    uint64_t getPresentCount() const { return m_presents; }
    // Samples per pixel of the window's OpenGL surface; 0 without multisampling.
    int getMultisamples() const { return m_multisamples; }
    // For benchmarks that compare against drawing straight through SDL.
    SDL_Renderer* getSdlRenderer() const { return m_renderer; }
    SDL_Texture* getSdlTexture(TextureId id) const;
    size_t getTextureCount() const { return m_textures.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int blend = -1;  // SDL_BlendMode last set on it
        int width = 0;
        int height = 0;
        bool opaque = false;  // every texel has alpha 255
    };
    // One draw to the screen kept for later: its vertices and indices sit in the arenas below.
    struct KeptDraw {
        TextureId texture = 0;
        int blend = 0;  // SDL_BlendMode, already resolved (opaque pictures copy)
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;  // indexCount 0: no index list
    };
    SdlRenderDevice() = default;
    bool setUp();
    TextureId remember(SDL_Texture* texture, int width, int height, bool opaque);
    Entry* findEntry(TextureId id);  // live or retired
    const Entry* findLiveEntry(TextureId id) const;
    bool keptDrawsUse(TextureId id) const;
    // Hands one draw to SDL, setting the blend mode where it changed.
    void submit(TextureId texture, int blend, const Vertex* vertices, int vertexCount,
                const int* indices, int indexCount);
    // In software: draws a textured batch with its largest triangles cut into pieces SDL can
    // rasterise (see the source); false when none needs it and the batch goes to SDL as it is.
    bool submitCuttingLargeTriangles(SDL_Texture* texture, int textureWidth, int textureHeight,
                                     const Vertex* vertices, int vertexCount, const int* indices,
                                     int indexCount);
    void submitClear(const Color4B& color);
    // Rasterises every kept draw (and the clear before them), then forgets them.
    void rasteriseKept();
    // Forgets the kept draws unrasterised, and frees the textures they alone held.
    void dropKept();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // offscreen only: what the software renderer draws into
    bool m_software = false;
    bool m_vsync = false;
    uint64_t m_presents = 0;
    int m_multisamples = 0;
    int m_drawBlend = -1;    // SDL_BlendMode last set for untextured geometry
    TextureId m_target = 0;  // current render target, 0 = screen
    std::unordered_map<TextureId, Entry> m_textures;

    bool m_onDemand = false;
    bool m_keptClear = false;  // a clear of the screen comes before the kept draws
    Color4B m_keptClearColor;
    std::vector<KeptDraw> m_kept;
    std::vector<Vertex> m_keptVertices;
    std::vector<int> m_keptIndices;
    DeferredFrame* m_frame = nullptr;  // kept whole, drawn before m_kept[m_frameAt]
    size_t m_frameAt = 0;
    bool m_rasterising = false;  // drawing what was kept: draws go through, retired ones too
    // Textures destroyed while a kept draw still used them: freed once the draws are done.
    std::unordered_map<TextureId, Entry> m_retired;
    std::vector<Vertex> m_pieces;  // reused: the pieces of one cut triangle, three corners each
};

}  // namespace eng
