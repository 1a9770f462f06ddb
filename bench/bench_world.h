// The world every benchmark runs in: the director at 960 x 640 (design resolution 960 x 640, one
// pixel per point) on SDL's software renderer (the headless platform) or, with --renderer=opengl,
// on an OpenGL window; the generated resources as the resource root, silent virtual audio.
#pragma once

namespace eng {
class Platform;
class SdlRenderDevice;
}  // namespace eng

namespace bench {

struct BenchWorld {
    eng::Platform* platform = nullptr;
    eng::SdlRenderDevice* device = nullptr;
    bool opengl = false;
};

// Chosen by bench_main before the first world(): the OpenGL window instead of software.
void useOpenGl(bool opengl);
// The platform and its device: made on first use, kept until the process ends.
BenchWorld& world();
// The world with everything process-wide reset (test_support::ResetWorld) and the director set
// up on it again: where every benchmark starts, so that none sees what another left.
BenchWorld& freshWorld();

}  // namespace bench
