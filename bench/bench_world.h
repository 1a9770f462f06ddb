// The headless world every benchmark runs in: the director on the headless platform at
// 960 x 640 (design resolution 960 x 640, one pixel per point, SDL's software renderer), the
// generated resources as the resource root, silent virtual audio.
#pragma once

namespace eng {
class HeadlessPlatform;
class SdlRenderDevice;
}  // namespace eng

namespace bench {

struct BenchWorld {
    eng::HeadlessPlatform* platform = nullptr;
    eng::SdlRenderDevice* device = nullptr;
};

// Made on first use, kept until the process ends.
BenchWorld& world();

}  // namespace bench
