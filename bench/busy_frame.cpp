// pelmora_busy_frame: the game's side of the drawing figures. The busy moment of play of
// bench/busy_play_field.cpp, drawn frame after frame as the game draws it: the engine's platform
// opens the game's own window (or, in software, the headless platform's surface), and every
// frame is the scene's visit, the renderer's queue, sort and batching, and a present.
//
// It prints the median of the per-frame times in the same form as pelmora_busy_floor, the bare
// SDL program that draws the same moment by hand; pelmora_floor_ratio runs the two in turn.
//
//   pelmora_busy_frame [--renderer=opengl|software] [--frames=N] [--warmup=N] [--shot=FILE.png]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_play_field.h"
#include "bench/timed_frames.h"
#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_render_device.h"
#include "engine/scene/scene.h"

namespace {

constexpr eng::Color4B kClear{0, 0, 0, 255};

bool readOptions(int argc, char** argv, bench::TimedRun& run) {
    for (int i = 1; i < argc; ++i) {
        if (bench::readTimedRunOption(argv[i], run)) continue;
        std::fprintf(stderr, "pelmora_busy_frame: unknown argument '%s'\n", argv[i]);
        return false;
    }
    return run.valid();
}

}  // namespace

int main(int argc, char** argv) {
    bench::TimedRun o;
    if (!readOptions(argc, argv, o)) return 2;
    bench::useOpenGl(o.opengl);
    bench::BenchWorld& w = bench::freshWorld();
    eng::SdlRenderDevice& device = *w.device;
    const bench::BusyPlayField field = bench::buildBusyPlayField();
    const eng::Size pixels = device.getOutputSize();
    const float s = pixels.width / eng::Director::getInstance()->getWinSize().width;
    const eng::AffineTransform toDevice{s, 0.f, 0.f, -s, 0.f, pixels.height};
    eng::Renderer renderer;
    auto draw = [&] {
        renderer.beginFrame();
        field.scene->visit(renderer, eng::AffineTransform::identity(), 255);
        renderer.render(device, toDevice, kClear);
    };

    if (!o.shot.empty()) {
        draw();
        eng::Image image;
        std::string error;
        if (!device.readPixels(image) || !eng::saveImagePng(image, o.shot, &error)) {
            std::fprintf(stderr, "pelmora_busy_frame: cannot write %s: %s\n", o.shot.c_str(),
                         error.c_str());
            return 1;
        }
    }

    const bench::FrameTimes times = bench::timeFrames(o, [&] {
        draw();
        device.present();
    });
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(device.getSdlRenderer(), &info);
    std::printf(
        "busy frame: median %.1f us over %d frames, cpu %.1f us a frame (%s, %dx multisampling); "
        "%zu device calls, "
        "%zu vertices\n",
        times.medianMicros, o.frames, times.cpuMicros, info.name, device.getMultisamples(),
        renderer.lastDeviceCalls(), renderer.lastVertexCount());
    return 0;
}
