// Shared set-up of the drawing tests: a temporary resource root the test writes its own images
// into, a headless platform with a real software device of the window's size, and helpers to
// run a frame and read the pixels it left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/base/main_thread_queue.h"
#include "engine/core/director.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

// For failure messages (found by argument-dependent lookup).
namespace eng {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace eng

namespace render_test {

using eng::Color4B;

// Colours within `tolerance` per channel (filtering and blending round).
inline ::testing::AssertionResult near(const Color4B& actual, const Color4B& expected,
                                       int tolerance = 2) {
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << actual << " is not " << expected;
    return ::testing::AssertionSuccess();
}

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

class RenderTest : public ::testing::Test {
protected:
    // Window size in pixels (= points headless) and design width (fixed-width policy).
    void open(int width, int height, float designWidth) {
        test_support::ResetWorld();
        ASSERT_FALSE(m_tmp.path().empty());
        m_root = m_tmp.path();
        m_previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        eng::FileUtils::getInstance()->setResourceRoot(m_root);
        eng::WindowConfig config;
        config.width = width;
        config.height = height;
        ASSERT_TRUE(m_platform.open(config));
        eng::Director* director = eng::Director::getInstance();
        director->setPlatform(&m_platform);
        director->setDesignResolutionSize(designWidth, designWidth * height / width,
                                          eng::ResolutionPolicy::FixedWidth);
        m_scene = eng::Scene::create();
        director->runWithScene(m_scene);
    }
    void SetUp() override { open(640, 360, 640.f); }
    void TearDown() override {
        // Every decode finishes, so that no completion of this test runs in the next one.
        test_support::ResetWorld();
        m_platform.close();
        eng::FileUtils::getInstance()->setResourceRoot(m_previousRoot);
    }

    // Writes a PNG under the resource root; colour(x, y) with y = 0 the top row.
    void writePng(const std::string& name, int w, int h,
                  const std::function<Color4B(int, int)>& colour) {
        eng::Image image;
        image.width = w;
        image.height = h;
        image.pixels.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color4B c = colour(x, y);
                uint8_t* p = &image.pixels[(size_t(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::string error;
        ASSERT_TRUE(eng::saveImagePng(image, file(name), &error)) << error;
    }
    void writeSolidPng(const std::string& name, int w, int h, Color4B c) {
        writePng(name, w, h, [c](int, int) { return c; });
    }
    void writeText(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name)) << text;
    }
    std::string file(const std::string& name) const { return m_root + "/" + name; }

    void frame() { eng::Director::getInstance()->mainLoop(1.f / 60.f); }
    // Runs a frame and keeps what it drew.
    void draw() {
        frame();
        ASSERT_TRUE(eng::Director::getInstance()->captureScreen(m_shot));
    }
    // Device pixel of the last draw(), x right, y down from the top.
    Color4B pixel(int x, int y) const {
        const uint8_t* p = &m_shot.pixels[(size_t(y) * m_shot.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    eng::Renderer& renderer() { return *eng::Director::getInstance()->getRenderer(); }

    eng::HeadlessPlatform m_platform;
    eng::Scene* m_scene = nullptr;  // held by the director
    eng::Image m_shot;
    test_support::TempDir m_tmp{"pelmora-render"};
    std::string m_root;  // m_tmp's folder, the resource root
    std::string m_previousRoot;
};

}  // namespace render_test
