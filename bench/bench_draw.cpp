// A busy play-field frame drawn two ways on the same software renderer at 960 x 640:
//
//   DrawFrame/engine  the engine's way: visit of the scene graph, the renderer's queue, sort and
//                     batching, the SDL render device.
//   DrawFrame/floor   the floor: the same textured quads and triangles, precomputed in device
//                     pixels, straight to SDL_RenderGeometry, one call per batch of one texture
//                     and blend, with the same textures.
//
// The floor's batches are recorded once from the engine's own output (a device that only
// records), so both draw exactly the same pixels; the ratio of the two times is the engine's
// overhead over SDL itself. Both end with SDL_RenderFlush so the software renderer has really
// drawn everything inside the timed loop.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_play_field.h"
#include "engine/core/director.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_render_device.h"
#include "engine/scene/scene.h"

namespace bench {

namespace {

constexpr eng::Color4B kClear{0, 0, 0, 255};

// A device that keeps every batch it is given and draws nothing.
class RecordingDevice : public eng::RenderDevice {
public:
    struct Batch {
        eng::TextureId texture = 0;
        eng::BlendMode blend = eng::BlendMode::Alpha;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;

    explicit RecordingDevice(eng::Size size) : m_size(size) {}
    eng::TextureId createTexture(const eng::Image&) override { return 0; }
    eng::TextureId createRenderTarget(int, int) override { return 0; }
    void destroyTexture(eng::TextureId) override {}
    void setRenderTarget(eng::TextureId) override {}
    void clear(const eng::Color4B&) override {}
    void drawGeometry(eng::TextureId texture, const eng::Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount, eng::BlendMode blend) override {
        Batch batch;
        batch.texture = texture;
        batch.blend = blend;
        batch.vertices.assign(vertices, vertices + vertexCount);
        if (indices) batch.indices.assign(indices, indices + indexCount);
        batches.push_back(std::move(batch));
    }
    eng::Size getOutputSize() const override { return m_size; }
    void present() override {}
    bool readPixels(eng::Image&) override { return false; }

private:
    eng::Size m_size;
};

eng::AffineTransform designToDevice(const eng::SdlRenderDevice& device) {
    const eng::Size pixels = device.getOutputSize();
    const float s = pixels.width / eng::Director::getInstance()->getWinSize().width;
    return {s, 0.f, 0.f, -s, 0.f, pixels.height};
}

struct Field {
    BusyPlayField field;
    eng::Renderer renderer;
    std::vector<RecordingDevice::Batch> batches;
    size_t vertices = 0;
};

Field& field() {
    static Field* s_field = [] {
        BenchWorld& w = world();
        auto* f = new Field;
        f->field = buildBusyPlayField();
        RecordingDevice recorder(w.device->getOutputSize());
        f->renderer.beginFrame();
        f->field.scene->visit(f->renderer, eng::AffineTransform::identity(), 255);
        f->renderer.render(recorder, designToDevice(*w.device), kClear);
        f->batches = std::move(recorder.batches);
        for (const auto& b : f->batches) f->vertices += b.vertices.size();
        return f;
    }();
    return *s_field;
}

void setCounters(benchmark::State& state, const Field& f) {
    state.counters["sprites"] = f.field.spriteCount;
    state.counters["particles"] = f.field.particleCount;
    state.counters["batches"] = double(f.batches.size());
    state.counters["vertices"] = double(f.vertices);
}

void DrawFrameEngine(benchmark::State& state) {
    Field& f = field();
    eng::SdlRenderDevice& device = *world().device;
    const eng::AffineTransform toDevice = designToDevice(device);
    eng::Scene* scene = f.field.scene.get();
    for (auto _ : state) {
        f.renderer.beginFrame();
        scene->visit(f.renderer, eng::AffineTransform::identity(), 255);
        f.renderer.render(device, toDevice, kClear);
        SDL_RenderFlush(device.getSdlRenderer());
    }
    setCounters(state, f);
    state.counters["device_calls"] = double(f.renderer.lastDeviceCalls());
}

void DrawFrameFloor(benchmark::State& state) {
    Field& f = field();
    eng::SdlRenderDevice& device = *world().device;
    SDL_Renderer* sdl = device.getSdlRenderer();
    struct SdlBatch {
        SDL_Texture* texture;
        const SDL_Vertex* vertices;
        int vertexCount;
        const int* indices;
        int indexCount;
    };
    std::vector<SdlBatch> batches;
    for (const auto& b : f.batches) {
        SDL_Texture* texture = b.texture ? device.getSdlTexture(b.texture) : nullptr;
        const SDL_BlendMode mode =
            b.blend == eng::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // Each texture of the field is drawn with one blend mode: set it once, outside the loop.
        if (texture) SDL_SetTextureBlendMode(texture, mode);
        batches.push_back({texture, reinterpret_cast<const SDL_Vertex*>(b.vertices.data()),
                           int(b.vertices.size()), b.indices.empty() ? nullptr : b.indices.data(),
                           int(b.indices.size())});
    }
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, kClear.r, kClear.g, kClear.b, kClear.a);
        SDL_RenderClear(sdl);
        for (const SdlBatch& b : batches)
            SDL_RenderGeometry(sdl, b.texture, b.vertices, b.vertexCount, b.indices, b.indexCount);
        SDL_RenderFlush(sdl);
    }
    setCounters(state, f);
}

}  // namespace

}  // namespace bench

BENCHMARK(bench::DrawFrameEngine)->Name("DrawFrame/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::DrawFrameFloor)->Name("DrawFrame/floor")->Unit(benchmark::kMicrosecond);
