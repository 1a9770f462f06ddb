/*
 * Builds one platform and render device for the whole process and hands the same pair to each
 * caller. The renderer choice is a flag read only while that pair is first built, so setting it
 * later changes nothing. A fresh start keeps the platform, resets the engine's process-wide state,
 * and only then points the director and file lookup at it again.
 */
#include "bench/bench_world.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/headless_platform.h"
#include "engine/platform/sdl_platform.h"
#include "engine/render/sdl_render_device.h"
#include "engine/services/file_utils.h"
#include "tests/support/test_world.h"

namespace bench {

namespace {
bool s_opengl = false;
}

void useOpenGl(bool opengl) {
    s_opengl = opengl;
}

BenchWorld& world() {
    // The platforms inside the lambda are static, so the raw pointers stored in the world stay
    // valid after the lambda returns.
    static BenchWorld s_world = [] {
        BenchWorld w;
        eng::setLogLevel(eng::LogLevel::Warn);
        const eng::WindowConfig config{"Pelmora", 960, 640, false};
        eng::SdlRenderDevice* device = nullptr;
        if (s_opengl) {
            // Frames as fast as they go: no waiting for the display.
            SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
            // SDL reads these hints when it creates a renderer, so they must be set before the
            // platform opens.
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
            static eng::SdlPlatform platform;
            if (!platform.open(config)) {
                std::fprintf(stderr, "pelmora_bench: cannot open an OpenGL window\n");
                std::exit(1);
            }
            w.platform = &platform;
            device = platform.getSdlRenderDevice();
        } else {
            static eng::HeadlessPlatform platform;
            if (!platform.open(config)) {
                std::fprintf(stderr, "pelmora_bench: cannot open the offscreen target\n");
                std::exit(1);
            }
            w.platform = &platform;
            device = platform.getSdlRenderDevice();
            // The drawing benchmarks time the rasteriser: every frame must reach it.
            device->setRasteriseOnDemand(false);
        }
        // The driver hint is only a preference and SDL may fall back to another renderer, so a
        // software one is refused here instead of being timed as OpenGL.
        if (s_opengl && device->isSoftware()) {
            std::fprintf(stderr, "pelmora_bench: the window has no OpenGL renderer\n");
            std::exit(1);
        }
        w.device = device;
        w.opengl = s_opengl;
        return w;
    }();
    return s_world;
}

BenchWorld& freshWorld() {
    BenchWorld& w = world();
    // Nothing of the last benchmark (its scene, records, textures, completions) meets the next.
    test_support::ResetWorld();
    eng::setLogLevel(eng::LogLevel::Warn);
    eng::Director* director = eng::Director::getInstance();
    director->setPlatform(w.platform);
    director->setDesignResolutionSize(960.f, 640.f, eng::ResolutionPolicy::FixedWidth);
    eng::FileUtils::getInstance()->setResourceRoot(PELMORA_RESOURCE_DIR);
    return w;
}

}  // namespace bench
