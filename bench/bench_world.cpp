#include "bench/bench_world.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/sdl_render_device.h"
#include "engine/services/file_utils.h"

namespace bench {

BenchWorld& world() {
    static BenchWorld s_world = [] {
        BenchWorld w;
        eng::setLogLevel(eng::LogLevel::Warn);
        static eng::HeadlessPlatform platform;
        if (!platform.open(eng::WindowConfig{"Pelmora", 960, 640, false})) {
            std::fprintf(stderr, "pelmora_bench: cannot open the offscreen target\n");
            std::exit(1);
        }
        eng::Director* director = eng::Director::getInstance();
        director->setPlatform(&platform);
        director->setDesignResolutionSize(960.f, 640.f, eng::ResolutionPolicy::FixedWidth);
        eng::FileUtils::getInstance()->setResourceRoot(PELMORA_RESOURCE_DIR);
        w.platform = &platform;
        w.device = platform.getSdlRenderDevice();
        // The drawing benchmarks time the rasteriser: every frame must reach it.
        w.device->setRasteriseOnDemand(false);
        return w;
    }();
    return s_world;
}

}  // namespace bench
