// The design resolution the start-up picks for a window, and what the director makes of it.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"

namespace {

struct DesignCase {
    float windowW, windowH;
    bool isPad;
    float designW, designH;
};

class DesignResolution : public ::testing::TestWithParam<DesignCase> {};

TEST_P(DesignResolution, FollowsTheWindowAspect) {
    const DesignCase& c = GetParam();
    eng::Size design = ComputeDesignResolution(c.windowW, c.windowH, c.isPad);
    EXPECT_NEAR(design.width, c.designW, c.designW * 1e-5f);
    EXPECT_NEAR(design.height, c.designH, c.designH * 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DesignResolution,
    ::testing::Values(
        // Wider than 3:2: the height stays 640 and the width follows the window.
        DesignCase{1280, 720, false, 1280.f * 640.f / 720.f, 640},
        DesignCase{640, 360, false, 640.f * 640.f / 360.f, 640},
        DesignCase{1000, 1, false, 640000, 640},
        // Narrower than 3:2: the width stays 960 and the height follows the window.
        DesignCase{1024, 768, false, 960, 720}, DesignCase{768, 1024, false, 960, 1280},
        DesignCase{1, 1000, false, 960, 960000},
        // Exactly 3:2 keeps the design size whatever the window's size.
        DesignCase{960, 640, false, 960, 640}, DesignCase{480, 320, false, 960, 640},
        DesignCase{1920, 1280, false, 960, 640},
        // An iPad always draws at 960 x 640.
        DesignCase{960, 640, true, 960, 640}, DesignCase{1280, 720, true, 960, 640},
        DesignCase{1024, 768, true, 960, 640},
        // A window with no area (minimised at start) still gets a usable size.
        DesignCase{0, 0, false, 960, 640}, DesignCase{1280, 0, false, 960, 640},
        DesignCase{0, 720, false, 960, 640}));

}  // namespace
