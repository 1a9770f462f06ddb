// Rasterising on demand: an offscreen device that keeps its draws to the screen until the pixels
// are read must read exactly what a device drawing at once shows, whatever came in between
// (several frames, a clear, render targets drawn into and from, textures destroyed while kept).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_device.h"
#include "engine/render/sdl_render_device.h"

namespace {

using eng::BlendMode;
using eng::Color4B;
using eng::SdlRenderDevice;
using eng::TextureId;
using eng::Vertex;

constexpr int kSize = 64;

eng::Image solid(int w, int h, Color4B c) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = c.r, image.pixels[i + 1] = c.g, image.pixels[i + 2] = c.b;
        image.pixels[i + 3] = c.a;
    }
    return image;
}

// Two triangles covering x0..x1, y0..y1 (device pixels), the whole texture on them.
std::vector<Vertex> rect(float x0, float y0, float x1, float y1, Color4B c = {255, 255, 255, 255}) {
    return {{x0, y0, c, 0, 0}, {x1, y0, c, 1, 0}, {x0, y1, c, 0, 1},
            {x0, y1, c, 0, 1}, {x1, y0, c, 1, 0}, {x1, y1, c, 1, 1}};
}

// One device and the textures a step sequence made on it, by name.
struct Painter {
    std::unique_ptr<SdlRenderDevice> device;
    std::vector<TextureId> textures;  // 0 opaque red, 1 half-transparent green, 2 render target

    explicit Painter(bool onDemand) : device(SdlRenderDevice::createOffscreen(kSize, kSize)) {
        if (!device) return;
        device->setRasteriseOnDemand(onDemand);
        textures = {device->createTexture(solid(4, 4, {255, 0, 0, 255})),
                    device->createTexture(solid(4, 4, {0, 255, 0, 128})),
                    device->createRenderTarget(16, 16)};
    }
    void draw(int texture, const std::vector<Vertex>& v, BlendMode blend = BlendMode::Alpha) {
        device->drawGeometry(texture < 0 ? 0 : textures[size_t(texture)], v.data(), int(v.size()),
                             nullptr, 0, blend);
    }
    eng::Image read() {
        eng::Image image;
        EXPECT_TRUE(device->readPixels(image));
        return image;
    }
};

using Step = std::function<void(Painter&)>;

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const Color4B kGrey{40, 40, 40, 255};

void frameOfEveryKind(Painter& p) {
    p.device->clear(kGrey);
    p.draw(0, rect(2, 2, 30, 30));                                           // opaque: copied
    p.draw(0, rect(10, 10, 40, 40, {255, 255, 255, 100}));                   // faded: blended
    p.draw(1, rect(20, 5, 60, 50));                                          // straight alpha
    p.draw(-1, rect(0, 40, 64, 64, {0, 0, 200, 120}), BlendMode::Additive);  // plain colour
    p.device->present();
}

void renderTargetFrame(Painter& p, Color4B fill) {
    p.device->setRenderTarget(p.textures[2]);
    p.device->clear(fill);
    p.draw(1, rect(0, 0, 8, 8));
    p.device->setRenderTarget(0);
    p.device->clear(kGrey);
    p.draw(2, rect(8, 8, 56, 56));
    p.device->present();
}

const std::vector<Case> kCases = {
    {"one frame of every kind of draw", {frameOfEveryKind}},
    {"the last of several frames",
     {frameOfEveryKind,
      [](Painter& p) {
          p.device->clear({0, 0, 90, 255});
          p.draw(1, rect(0, 0, 32, 64));
          p.device->present();
      }}},
    {"draws after a frame without a clear land on it",
     {frameOfEveryKind, [](Painter& p) { p.draw(0, rect(50, 50, 64, 64)); }}},
    {"a render target drawn from and then drawn into again",
     {[](Painter& p) {
          renderTargetFrame(p, {200, 0, 200, 255});
      },
      [](Painter& p) {
          // The kept frame shows the target: refilling it must not change that frame.
          p.device->setRenderTarget(p.textures[2]);
          p.device->clear({0, 200, 200, 255});
          p.device->setRenderTarget(0);
      }}},
    {"a texture destroyed after it was drawn",
     {frameOfEveryKind, [](Painter& p) { p.device->destroyTexture(p.textures[1]); }}},
};

TEST(RasteriseOnDemand, ReadsWhatDrawingAtOnceShows) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Painter atOnce(false), onDemand(true);
        ASSERT_TRUE(atOnce.device && onDemand.device);
        for (const Step& step : c.steps) {
            step(atOnce);
            step(onDemand);
        }
        const eng::Image want = atOnce.read(), got = onDemand.read();
        EXPECT_EQ(onDemand.device->getKeptDrawCount(), 0u);
        ASSERT_EQ(got.width, want.width);
        EXPECT_TRUE(got.pixels == want.pixels);
        // Reading again changes nothing, and a frame drawn after the read is read in its turn.
        EXPECT_TRUE(onDemand.read().pixels == want.pixels);
        for (Painter* p : {&atOnce, &onDemand}) frameOfEveryKind(*p);
        EXPECT_TRUE(onDemand.read().pixels == atOnce.read().pixels);
    }
}

TEST(RasteriseOnDemand, AClearOfTheScreenForgetsWhatWasKeptBeforeIt) {
    Painter p(true);
    ASSERT_TRUE(p.device);
    for (int frame = 0; frame < 3; ++frame) frameOfEveryKind(p);
    EXPECT_EQ(p.device->getKeptDrawCount(), 4u);
    // Turning it off rasterises what was kept.
    p.device->setRasteriseOnDemand(false);
    EXPECT_EQ(p.device->getKeptDrawCount(), 0u);
    Painter atOnce(false);
    ASSERT_TRUE(atOnce.device);
    frameOfEveryKind(atOnce);
    EXPECT_TRUE(p.read().pixels == atOnce.read().pixels);
}

}  // namespace
