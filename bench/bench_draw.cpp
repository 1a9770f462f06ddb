// A busy play-field frame at 960 x 640, drawn two ways on the same kind of SDL renderer
// (software, or OpenGL with --renderer=opengl):
//
//   DrawFrame/engine  the engine's way: visit of the scene graph, the renderer's queue, sort and
//                     batching, the SDL render device.
//   DrawFrame/floor   DrawFloor, a straight SDL program of its own with its own textures and its
//                     own batching, drawing what the same moment shows (see draw_floor.h).
//   DrawFrame/unread  the engine's way on a headless device that rasterises only what is read,
//                     for a frame nobody reads: the visit and every draw step, no batching.
//
// Both clear, draw and then read back one pixel, so the renderer has really drawn everything
// inside the timed loop. bench_main repeats them in random order and reports medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_play_field.h"
#include "bench/draw_floor.h"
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
    std::unique_ptr<DrawFloor> floor;
};

Field& field() {
    static Field* s_field = [] {
        BenchWorld& w = world();
        auto* f = new Field;
        f->field = buildBusyPlayField();
        // What the moment shows, as the scene asks for it, before any batching.
        std::vector<eng::Renderer::CapturedDraw> moment;
        f->renderer.setCapture(&moment);
        f->renderer.beginFrame();
        f->field.scene->visit(f->renderer, eng::AffineTransform::identity(), 255);
        f->renderer.render(*w.device, designToDevice(*w.device), kClear);
        f->renderer.setCapture(nullptr);
        const eng::Size pixels = w.device->getOutputSize();
        f->floor = DrawFloor::create(
            w.opengl, int(pixels.width), int(pixels.height), PELMORA_RESOURCE_DIR, moment,
            pixels.width / eng::Director::getInstance()->getWinSize().width);
        if (!f->floor) std::exit(1);
        return f;
    }();
    return *s_field;
}

void setCounters(benchmark::State& state, const Field& f, size_t calls, size_t vertices) {
    state.counters["sprites"] = f.field.spriteCount;
    state.counters["particles"] = f.field.particleCount;
    state.counters["calls"] = double(calls);
    state.counters["vertices"] = double(vertices);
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
        waitForPixels(device.getSdlRenderer());
    }
    setCounters(state, f, f.renderer.lastDeviceCalls(), f.renderer.lastVertexCount());
}

void DrawFrameUnread(benchmark::State& state) {
    Field& f = field();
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

void DrawFrameFloor(benchmark::State& state) {
    Field& f = field();
    for (auto _ : state) f.floor->drawFrame();
    setCounters(state, f, f.floor->calls(), f.floor->vertices());
}

}  // namespace

}  // namespace bench

BENCHMARK(bench::DrawFrameEngine)->Name("DrawFrame/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::DrawFrameUnread)->Name("DrawFrame/unread")->Unit(benchmark::kMicrosecond);
BENCHMARK(bench::DrawFrameFloor)->Name("DrawFrame/floor")->Unit(benchmark::kMicrosecond);
