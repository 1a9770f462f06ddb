// Large textured triangles in the software renderer: a triangle as big as the screen, textured
// from a picture as big as the screen (a page turn's flat part), must show the texels under it
// and nothing outside it, whether the picture is copied (opaque) or blended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

struct Point {
    float x, y;
};

// Every texel tells where it is: x and y in the low bytes of red and green, their high bits in
// blue. `hole` makes one texel in a corner transparent, so the picture is blended, not copied.
eng::Image positionPicture(int w, int h, bool hole) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.pixels[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x & 255);
            p[1] = uint8_t(y & 255);
            p[2] = uint8_t((x >> 8) | (y >> 8) << 4);
            p[3] = 255;
        }
    }
    if (hole) image.pixels[3] = 0;
    return image;
}

struct Case {
    const char* name;
    int width, height;  // screen and picture, pixels
    Point corners[3];   // device pixels; the picture lies on the screen one to one
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case kCases[] = {
    // The page's flat part one frame into a page turn, as the page turn draws it.
    {"page turn's flat part at 1024x768", 1024, 768, {{0, 768}, {1024, 749.47f}, {1024, -6.1e-5f}}},
    {"half of a 2340x1080 screen", 2340, 1080, {{0, 0}, {2340, 0}, {0, 1080}}},
    {"other half of a 1280x720 screen", 1280, 720, {{1280, 0}, {1280, 720}, {0, 720}}},
};

class LargeTriangle : public ::testing::TestWithParam<Case> {};

TEST_P(LargeTriangle, ShowsTheTexelsUnderItAndNothingBeside) {
    const Case& c = GetParam();
    for (const bool blended : {false, true}) {
        SCOPED_TRACE(blended ? "blended" : "copied");
        std::unique_ptr<SdlRenderDevice> device =
            SdlRenderDevice::createOffscreen(c.width, c.height);
        ASSERT_TRUE(device);
        const TextureId picture =
            device->createTexture(positionPicture(c.width, c.height, blended));
        ASSERT_NE(picture, 0u);
        const Color4B white{255, 255, 255, 255};
        std::vector<Vertex> triangle;
        // SDL refuses texel coordinates outside 0..1: a corner a hair off the screen keeps its
        // texel on the picture's edge, as the page turn's corners do.
        for (const Point& p : c.corners)
            triangle.push_back({p.x, p.y, white, std::clamp(p.x / c.width, 0.f, 1.f),
                                std::clamp(p.y / c.height, 0.f, 1.f)});
        device->clear({0, 0, 0, 255});
        device->drawGeometry(picture, triangle.data(), 3, nullptr, 0, BlendMode::Alpha);
        eng::Image shown;
        ASSERT_TRUE(device->readPixels(shown));

        // Points a third of the way from the centroid to each corner and to each edge's middle
        // lie inside; as far beyond an edge's middle lies outside (when still on the screen).
        const Point* k = c.corners;
        const Point centre{(k[0].x + k[1].x + k[2].x) / 3, (k[0].y + k[1].y + k[2].y) / 3};
        auto toward = [&](Point to, float t) {
            return Point{centre.x + (to.x - centre.x) * t, centre.y + (to.y - centre.y) * t};
        };
        std::vector<Point> inside{centre}, outside;
        for (int i = 0; i < 3; ++i) {
            const Point mid{(k[i].x + k[(i + 1) % 3].x) / 2, (k[i].y + k[(i + 1) % 3].y) / 2};
            inside.push_back(toward(k[i], 0.5f));
            inside.push_back(toward(mid, 0.5f));
            outside.push_back(toward(mid, 1.5f));
        }
        auto pixel = [&](Point p) {
            return &shown.pixels[(size_t(int(p.y)) * shown.width + size_t(int(p.x))) * 4];
        };
        for (const Point& p : inside) {
            const uint8_t* px = pixel(p);
            const int x = px[0] | (px[2] & 15) << 8, y = px[1] | (px[2] >> 4) << 8;
            EXPECT_LE(std::abs(x - int(p.x)), 2) << "texel x at " << p.x << "," << p.y;
            EXPECT_LE(std::abs(y - int(p.y)), 2) << "texel y at " << p.x << "," << p.y;
        }
        for (const Point& p : outside) {
            if (p.x < 0 || p.y < 0 || p.x >= c.width || p.y >= c.height) continue;
            const uint8_t* px = pixel(p);
            EXPECT_EQ(px[0] | px[1] | px[2], 0)
                << "drawn beside the triangle at " << p.x << "," << p.y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SoftwareRenderer, LargeTriangle, ::testing::ValuesIn(kCases));

}  // namespace
