// A busy play-field frame at 960 x 640 through the engine, on SDL's software renderer (or, with
// --renderer=opengl, on an OpenGL window):
//
//   DrawFrame/engine  visit of the scene graph, the renderer's queue, sort and batching, the SDL
//                     render device, then one pixel read back, so the renderer has really drawn
//                     everything inside the timed loop.
//   DrawFrame/unread  the same on a headless device that rasterises only what is read, for a
//                     frame nobody reads: the visit and every draw step, no batching.
//
// These follow the engine's own cost from change to change. What the frame costs against a
// program with nothing of the engine in it is pelmora_floor_ratio's figure (floor_ratio.cpp).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "bench/bench_world.h"
#include "bench/busy_play_field.h"
#include "engine/core/director.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_render_device.h"
#include "engine/scene/scene.h"

namespace bench {

namespace {

constexpr eng::Color4B kClear{0, 0, 0, 255};

eng::AffineTransform designToDevice(const eng::SdlRenderDevice& device) {
    const eng::Size pixels = device.getOutputSize();
    const float s = pixels.width / eng::Director::getInstance()->getWinSize().width;
    return {s, 0.f, 0.f, -s, 0.f, pixels.height};
}

void waitForPixels(SDL_Renderer* renderer) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

struct Field {
    BusyPlayField field;
    eng::Renderer renderer;
};

// Built again for each benchmark run, on a fresh world: the untimed part.
std::unique_ptr<Field> freshField() {
    freshWorld();
    auto f = std::make_unique<Field>();
    f->field = buildBusyPlayField();
    return f;
}

void setCounters(benchmark::State& state, const Field& f, size_t calls, size_t vertices) {
    state.counters["sprites"] = f.field.spriteCount;
    state.counters["particles"] = f.field.particleCount;
    state.counters["calls"] = double(calls);
    state.counters["vertices"] = double(vertices);
}

void DrawFrameEngine(benchmark::State& state) {
    const std::unique_ptr<Field> fresh = freshField();
    Field& f = *fresh;
    eng::SdlRenderDevice& device = *world().device;
    const eng::AffineTransform toDevice = designToDevice(device);
    eng::Scene* scene = f.field.scene.get();
    for (auto _ : state) {
        f.renderer.beginFrame();
        scene->visit(f.renderer, eng::AffineTransform::identity(), 255);
        f.renderer.render(device, toDevice, kClear);
        waitForPixels(device.getSdlRenderer());
    }
    setCounters(state, f, f.renderer.lastDeviceCalls(), f.renderer.lastVertexCount());
}

void DrawFrameUnread(benchmark::State& state) {
    const std::unique_ptr<Field> fresh = freshField();
    Field& f = *fresh;
    eng::SdlRenderDevice& device = *world().device;
    if (world().opengl) {
        state.SkipWithError("headless only");
        return;
    }
    const eng::AffineTransform toDevice = designToDevice(device);
    eng::Scene* scene = f.field.scene.get();
    device.setRasteriseOnDemand(true);
    for (auto _ : state) {
        f.renderer.beginFrame();
        scene->visit(f.renderer, eng::AffineTransform::identity(), 255);
        f.renderer.render(device, toDevice, kClear);
        device.present();
    }
    device.setRasteriseOnDemand(false);  // the other drawing benchmarks time the rasteriser
    setCounters(state, f, f.renderer.lastDeviceCalls(), f.renderer.lastVertexCount());
}

}  // namespace

}  // namespace bench

BENCHMARK(bench::DrawFrameEngine)->Name("DrawFrame/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::DrawFrameUnread)->Name("DrawFrame/unread")->Unit(benchmark::kMicrosecond);
