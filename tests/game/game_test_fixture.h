// What the game tests share: a director on the headless platform with a running scene, fingers
// fed straight into the dispatcher in design points, and a private resource root where a test
// writes images of exactly the sizes it needs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GlobalState.h"
#include "app/PlayOwner.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite_frame_cache.h"
#include "engine/services/file_utils.h"
#include "items/CEffectMgr.h"
#include "items/CItemManage.h"
#include "play/CFruitManage.h"
#include "play/CGameMain.h"
#include "play/CPlayer.h"
#include "status/CPlayerLife.h"
#include "status/CPlayerScore.h"
#include "status/GetPlayTime.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace game_test {

inline constexpr float kFrame = 1.f / 60.f;

// --- Images ---

// A width x height PNG of one opaque colour (0xRRGGBBAA).
inline bool WritePng(const std::string& path, int width, int height, uint32_t rgba = 0xE0A040FFu) {
    eng::Image image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(size_t(width) * size_t(height) * 4);
    for (int i = 0; i < width * height; ++i)
        for (int shift = 24; shift >= 0; shift -= 8) image.pixels.push_back(uint8_t(rgba >> shift));
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string error;
    const bool ok = eng::saveImagePng(image, path, &error);
    if (!ok) ADD_FAILURE() << path << ": " << error;
    return ok;
}

// --- Geometry ---

// Positions and boxes come out of float transforms: equal to within a thousandth of a point.
inline ::testing::AssertionResult Near(const eng::Vec2& actual, const eng::Vec2& expected) {
    if (std::fabs(actual.x - expected.x) < 1e-3f && std::fabs(actual.y - expected.y) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not ("
                                         << expected.x << ", " << expected.y << ")";
}

inline ::testing::AssertionResult Near(const eng::Rect& actual, const eng::Rect& expected) {
    if (Near(actual.origin, expected.origin) &&
        Near(eng::Vec2(actual.size.width, actual.size.height),
             eng::Vec2(expected.size.width, expected.size.height)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.origin.x << ", " << actual.origin.y << ", " << actual.size.width
           << " x " << actual.size.height << ") is not (" << expected.origin.x << ", "
           << expected.origin.y << ", " << expected.size.width << " x " << expected.size.height
           << ")";
}

// --- Director, scene and fingers ---

class GameTest : public ::testing::Test {
protected:
    // The window the test runs in, in points; the design resolution follows it as at start-up.
    virtual eng::Size windowSize() const { return {960.f, 640.f}; }

    void SetUp() override {
        test_support::ResetWorld();
        m_game.emplace();
        m_director = eng::Director::getInstance();
        const eng::Size window = windowSize();
        ASSERT_TRUE(m_platform.open(
            eng::WindowConfig{"Pelmora", int(window.width), int(window.height), false}));
        m_director->setPlatform(&m_platform);
        const eng::Size design = ComputeDesignResolution(window.width, window.height, false);
        m_director->setDesignResolutionSize(design.width, design.height,
                                            eng::ResolutionPolicy::FixedWidth);
        m_previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        eng::FileUtils::getInstance()->setResourceRoot(m_resources.path());
    }
    void TearDown() override {
        m_game.reset();
        // Textures and frames are cached by name: a test's own image must not meet another
        // test's.
        test_support::ResetWorld();
        m_platform.close();
        eng::FileUtils::getInstance()->setResourceRoot(m_previousRoot);
    }

    // Writes an image of exactly width x height points under the test's resource root.
    void image(const std::string& name, int width, int height) {
        ASSERT_TRUE(WritePng(m_resources.path() + "/" + name, width, height)) << name;
    }
    // Makes `scene` the running scene and enters it.
    void run(eng::Scene* scene) {
        if (m_director->getRunningScene())
            m_director->replaceScene(scene);
        else
            m_director->runWithScene(scene);
        frame();
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) m_director->mainLoop(kFrame);
    }

    eng::EventDispatcher* dispatcher() const { return m_director->getEventDispatcher(); }
    void down(float x, float y, int finger = 0) { dispatcher()->touchesBegan({{finger, {x, y}}}); }
    void move(float x, float y, int finger = 0) { dispatcher()->touchesMoved({{finger, {x, y}}}); }
    void up(float x, float y, int finger = 0) { dispatcher()->touchesEnded({{finger, {x, y}}}); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    // A new game: the components of the last one are forgotten, and the next getInstance() of
    // each makes a fresh one for this test, as a new play scene would.
    void newGame() {
        m_game.reset();
        m_game.emplace();
    }

    test_support::TempDir m_resources{"pelmora-game"};
    eng::HeadlessPlatform m_platform;
    eng::Director* m_director = nullptr;

private:
    std::optional<PlayOwner> m_game;  // owns the play components the test makes, in place of a
                                      // play scene (a play scene built by the test takes over)
    std::string m_previousRoot;
};

}  // namespace game_test
