// Transitions: the fade's veil over time, and the page curl's geometry (a real roll of the paper:
// no stretching, the corner first, the back side darker, nothing left at the end).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/core/transition_page_turn.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/test_world.h"

namespace {

constexpr float kW = 1137.78f;  // a 16:9 design page
constexpr float kH = 640.f;

// The margin makes a point lying on the page's border count as outside, so rounding at the edge
// cannot turn a departed point into one still on the page.
bool insidePage(const eng::Vec2& p) {
    return p.x > 1e-3f && p.x < kW - 1e-3f && p.y > 1e-3f && p.y < kH - 1e-3f;
}

TEST(TransitionFadeTest, VeilDarkensToFullAtTheMiddleAndClearsAgain) {
    struct Case {
        float t;
        int opacity;
    };
    // The veil rises and falls evenly around the middle: a quarter of the way is 255 / 2 = 127.5,
    // rounded to 128. Times outside 0 to 1 give no veil at all.
    for (Case c :
         {Case{0.f, 0}, {0.25f, 128}, {0.5f, 255}, {0.75f, 128}, {1.f, 0}, {-1.f, 0}, {2.f, 0}})
        EXPECT_EQ(eng::TransitionFade::veilOpacity(c.t), c.opacity) << "t = " << c.t;
}

TEST(PageCurlTest, FlatAtTheStartAndEntirelyGoneAtTheEnd) {
    const eng::PageCurl flat(kW, kH, 0.f);
    const eng::PageCurl gone(kW, kH, 1.f);
    // The 25 by 17 grid includes the borders and all four corners, where the curl begins and ends.
    for (int j = 0; j <= 16; ++j) {
        for (int i = 0; i <= 24; ++i) {
            eng::Vec2 p{kW * i / 24.f, kH * j / 16.f};
            eng::PageCurl::Point a = flat.deform(p);
            // Compared exactly, without tolerance: at progress 0 a point must come back untouched,
            // not merely close.
            EXPECT_EQ(a.position, p);
            EXPECT_EQ(a.height, 0.f);
            EXPECT_FALSE(a.back);
            EXPECT_FALSE(insidePage(gone.deform(p).position)) << p.x << ", " << p.y;
        }
    }
    std::vector<eng::Vertex> mesh;
    eng::TransitionPageTurn::buildPageMesh(kW, kH, 1.f, {255, 255, 255, 255}, mesh);
    // With the whole page gone, no triangles are produced, not even ones lying outside the page.
    EXPECT_TRUE(mesh.empty());
}

TEST(PageCurlTest, TheLowerRightCornerLiftsFirstAndTheCurlSweepsAcross) {
    auto lifted = [](float progress, eng::Vec2 p) {
        return eng::PageCurl(kW, kH, progress).deform(p).height > 0.f;
    };
    // The y axis points up, so the lower-right corner is (kW, 0) and the upper-left one is (0,
    // kH).
    const eng::Vec2 lowerRight{kW, 0.f}, upperLeft{0.f, kH}, middle{kW / 2, kH / 2};
    EXPECT_TRUE(lifted(0.05f, lowerRight));
    EXPECT_FALSE(lifted(0.05f, middle));
    EXPECT_FALSE(lifted(0.05f, upperLeft));
    EXPECT_TRUE(lifted(0.6f, middle));
    EXPECT_FALSE(lifted(0.6f, upperLeft));
    EXPECT_TRUE(lifted(0.95f, upperLeft));

    // The share of the page still lying flat only shrinks.
    float previous = 1.f;
    for (float t = 0.f; t <= 1.f; t += 0.05f) {
        const eng::PageCurl curl(kW, kH, t);
        int flat = 0, total = 0;
        // Counts the flat points among 49 by 33 = 1617 samples. Only a height of exactly 0 counts
        // as flat, so a point just entering the roll is already lifted.
        for (int j = 0; j <= 32; ++j)
            for (int i = 0; i <= 48; ++i, ++total)
                flat += curl.deform({kW * i / 48.f, kH * j / 32.f}).height == 0.f;
        const float share = float(flat) / total;
        EXPECT_LE(share, previous + 1e-6f) << "t = " << t;
        previous = share;
    }
    // Checks the share at the last step the loop reached. Repeated adding of 0.05 rounds, so that
    // step need not be exactly 1, and a small remainder is allowed.
    EXPECT_LT(previous, 0.05f);
}

TEST(PageCurlTest, PaperRollsWithoutStretching) {
    // Walk across the axis in small steps: in 3D (position plus height) the page keeps its
    // length, on the roll as on the part that has come back down.
    for (float t : {0.2f, 0.5f, 0.8f}) {
        const eng::PageCurl curl(kW, kH, t);
        const eng::Vec2 n = curl.getAxisNormal();
        // The normal is used as a unit vector, so s below is a true distance from the axis:
        // negative on the flat side, positive on the side that rolls up.
        const eng::Vec2 onAxis = n * curl.getAxisOffset();
        const float step = 0.5f;
        // Half a turn of the roll uses up about 3.14 radii of paper. Going on to 4 radii therefore
        // also covers about 0.86 radii of the part lying turned over beyond the roll.
        const float span = curl.getRadius() * 4.f;
        float length = 0.f, walked = 0.f;
        eng::PageCurl::Point last = curl.deform(onAxis - n * 20.f);
        bool sawBack = false;
        for (float s = -20.f + step; s <= span; s += step) {
            // Distance on the unrolled page since the start 20 units before the axis, so s = -19.5
            // means 0.5 walked.
            walked = s + 20.f;
            eng::PageCurl::Point p = curl.deform(onAxis + n * s);
            const float dx = p.position.x - last.position.x, dy = p.position.y - last.position.y,
                        dz = p.height - last.height;
            length += std::sqrt(dx * dx + dy * dy + dz * dz);
            sawBack = sawBack || p.back;
            last = p;
        }
        // The length is summed from straight chords, which cut a curve slightly short, and from
        // rounded floats. The tolerance is 0.2 percent of the walk, or 0.4 units in 200.
        EXPECT_NEAR(length, walked, walked * 2e-3f) << "t = " << t;
        EXPECT_TRUE(sawBack);
        // Past the half turn the paper lies one roll diameter above the page.
        EXPECT_NEAR(last.height, 2.f * curl.getRadius(), 1e-3f);
    }
}

TEST(PageCurlTest, MeshIsTheFlatPartThenTheCurledCellsLowestFirstWithTheBackDarker) {
    std::vector<eng::Vertex> mesh;
    const eng::Color4B tint{255, 255, 255, 200};
    const float progress = 0.45f;
    eng::TransitionPageTurn::buildPageMesh(kW, kH, progress, tint, mesh);
    // Fatal on purpose: the loop below reads vertices in threes and would run past the end of an
    // incomplete triangle.
    ASSERT_EQ(mesh.size() % 3, 0u);

    const eng::PageCurl curl(kW, kH, progress);
    // The starting height lies below any real sum, so the first curled triangle passes the order
    // check.
    float flatArea = 0.f, lastHeight = -1.f;
    bool curledSeen = false;
    int darkBack = 0;
    for (size_t i = 0; i < mesh.size(); i += 3) {
        // Sum of the three corner heights, not their mean. It orders triangles the same way and is
        // near zero only when all three corners are down.
        float height = 0.f;
        for (size_t k = i; k < i + 3; ++k) {
            const eng::Vertex& v = mesh[k];
            // Darkening the back must leave the tint's alpha alone, or the back would become more
            // transparent than the front.
            EXPECT_EQ(v.color.a, 200);
            // Texture coordinates come from the flat page (v = 0 at its top), positions from
            // the curl of that point.
            eng::PageCurl::Point p = curl.deform({v.u * kW, (1.f - v.v) * kH});
            EXPECT_NEAR(p.position.x, v.x, 1e-2f);
            EXPECT_NEAR(p.position.y, v.y, 1e-2f);
            height += p.height;
            if (p.back) {
                EXPECT_LT(v.color.r, 200);
                ++darkBack;
            }
        }
        const eng::Vertex &a = mesh[i], &b = mesh[i + 1], &c = mesh[i + 2];
        // Half the cross product of two edges. The absolute value makes the winding irrelevant,
        // which matters because turned-over paper reverses it.
        const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
        if (height < 1e-3f) {
            EXPECT_FALSE(curledSeen) << "the flat part is drawn first";
            EXPECT_EQ(a.color.r, 255);
            flatArea += area;
        } else {
            curledSeen = true;
            // Triangles drawn later cover earlier ones, so higher paper has to follow lower paper
            // in the mesh.
            EXPECT_GE(height, lastHeight - 1e-3f) << "lowest first";
            lastHeight = height;
        }
    }
    EXPECT_TRUE(curledSeen);
    EXPECT_GT(darkBack, 0);

    // The flat polygon is exactly the part of the page that has not moved.
    int flat = 0, total = 0;
    // Samples the centres of 300 by 200 cells, giving an estimate of the flat share that does not
    // depend on how the mesh was cut. The two must agree within one percent of the page.
    for (int j = 0; j < 200; ++j)
        for (int i = 0; i < 300; ++i, ++total)
            flat += curl.deform({kW * (i + 0.5f) / 300.f, kH * (j + 0.5f) / 200.f}).height == 0.f;
    EXPECT_NEAR(flatArea / (kW * kH), float(flat) / total, 0.01f);
}

// --- Drawn headless ---

// A 480 x 270 offscreen window at one design point per pixel, red scene running.
class TransitionDrawTest : public ::testing::Test {
protected:
    // The world is reset first so that no scene or director state from an earlier test remains. If
    // the platform fails to open, the fatal check ends the setup and the test body is skipped.
    void SetUp() override {
        test_support::ResetWorld();
        ASSERT_TRUE(platform.open({"test", 480, 270, false}));
        director = eng::Director::getInstance();
        director->setPlatform(&platform);
        director->setDesignResolutionSize(480.f, 270.f, eng::ResolutionPolicy::FixedWidth);
        director->runWithScene(coloured({220, 30, 30, 255}));
        frames(1);
    }
    // Runs in the opposite order to the setup: the director was given a pointer to this platform,
    // so the world is reset while the platform is still open.
    void TearDown() override {
        test_support::ResetWorld();
        platform.close();
    }
    static eng::Scene* coloured(const eng::Color4B& color) {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::LayerColor::create(color));
        return scene;
    }
    // Advances by fixed 1/60 s steps, so 30 frames are half of a one-second transition whatever
    // the machine's speed.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(1.f / 60.f);
    }
    eng::Image shot(const char* name) {
        eng::Image image;
        EXPECT_TRUE(director->captureScreen(image));
        // Set PELMORA_TEST_SHOTS to a folder to look at the frames.
        if (const char* dir = std::getenv("PELMORA_TEST_SHOTS"))
            eng::saveImagePng(image, std::string(dir) + "/" + name + ".png");
        return image;
    }
    // Pixel at a design point (origin lower left).
    static eng::Color4B at(const eng::Image& image, int x, int y) {
        // Rows are stored from the top while y counts from the bottom, so y is flipped. In a 480 x
        // 270 image, point (5, 265) is row 4, byte (4 * 480 + 5) * 4 = 7700.
        const uint8_t* p = &image.pixels[(static_cast<size_t>(image.height - 1 - y) * image.width +
                                          static_cast<size_t>(x)) *
                                         4];
        return {p[0], p[1], p[2], p[3]};
    }
    static bool isRed(const eng::Color4B& c) { return c.r > 200 && c.g < 50 && c.b < 50; }
    static bool isBlue(const eng::Color4B& c) { return c.b > 200 && c.r < 50 && c.g < 50; }
    // The back of the red page: red, clearly darker than the front.
    static bool isDarkRed(const eng::Color4B& c) {
        // The upper limit of 180 keeps out the front's red of 220, and the lower one of 80 keeps
        // out the new scene, whose red is 30.
        return c.r > 80 && c.r < 180 && c.g < 40 && c.b < 40;
    }

    eng::HeadlessPlatform platform;
    eng::Director* director = nullptr;
};

TEST_F(TransitionDrawTest, PageTurnCurlsTheOldPageOverTheNewScene) {
    director->replaceScene(eng::TransitionPageTurn::create(1.f, coloured({30, 30, 220, 255})));
    frames(30);
    const eng::Image half = shot("page_turn_half");
    EXPECT_TRUE(isBlue(at(half, 475, 5))) << "the lower-right corner is uncovered";
    EXPECT_TRUE(isRed(at(half, 5, 265))) << "the upper-left part still lies flat";
    int back = 0;
    for (int y = 0; y < 270; y += 3)
        for (int x = 0; x < 480; x += 3) back += isDarkRed(at(half, x, y));
    // The grid has 160 by 90 = 14400 samples, so a little over one percent of the window must show
    // the back.
    EXPECT_GT(back, 200) << "the page's darker back shows";
    // The edge of the turned page is slanted: along the bottom the blue begins further left
    // than along the top.
    auto firstBlue = [&](int y) {
        for (int x = 0; x < 480; ++x)
            if (isBlue(at(half, x, y))) return x;
        // A row without blue counts as starting at the right border, which keeps the comparison
        // valid when the curl has not reached that row.
        return 480;
    };
    EXPECT_LT(firstBlue(5) + 40, firstBlue(200));

    // Together with the first 30 frames this completes the one-second transition, so the whole
    // window must now show the new scene.
    frames(30);
    const eng::Image end = shot("page_turn_end");
    for (int y = 5; y < 270; y += 40)
        for (int x = 5; x < 480; x += 40) EXPECT_TRUE(isBlue(at(end, x, y))) << x << ", " << y;
}

TEST_F(TransitionDrawTest, PageTurnBackwardsRollsTheNewPageDown) {
    director->replaceScene(
        eng::TransitionPageTurn::create(1.f, coloured({30, 30, 220, 255}), true));
    // Six frames are a tenth of the way. The new page has hardly started to come down, so the
    // lower-right corner still shows the old scene.
    frames(6);
    const eng::Image early = shot("page_turn_back_early");
    EXPECT_TRUE(isRed(at(early, 475, 5))) << "the old scene lies beneath";
    // Now 54 of 60 frames have passed, and the new page covers the upper left but not yet the last
    // corner.
    frames(48);
    const eng::Image late = shot("page_turn_back_late");
    EXPECT_TRUE(isBlue(at(late, 5, 265)));
    const eng::Color4B corner = at(late, 478, 1);  // not yet covered: the old scene, shadowed
    // Only compares the channels, because the shadow may darken the old red below the limit that
    // isRed asks for.
    EXPECT_GT(corner.r, corner.b);
    frames(6);
    EXPECT_TRUE(isBlue(at(shot("page_turn_back_end"), 475, 5)));
}

TEST_F(TransitionDrawTest, FadeGoesThroughBlack) {
    director->replaceScene(eng::TransitionFade::create(1.f, coloured({30, 30, 220, 255})));
    // At a quarter of the way the veil is 128 of 255, which leaves about half of the old scene:
    // red near 110 and blue near 15.
    frames(15);
    eng::Color4B quarter = at(shot("fade_quarter"), 240, 135);
    // One frame changes the veil by 255 / 30 = 8.5, or about 7 levels of a 220 channel, so a
    // tolerance of 12 absorbs a shift of one frame.
    EXPECT_NEAR(quarter.r, 220 / 2, 12);
    EXPECT_LT(quarter.b, 30);
    frames(15);
    eng::Color4B middle = at(shot("fade_middle"), 240, 135);
    EXPECT_LT(middle.r + middle.g + middle.b, 10);
    frames(15);
    eng::Color4B threeQuarters = at(shot("fade_three_quarters"), 240, 135);
    // The same veil as at a quarter, but the scene beneath has been swapped: blue is now the
    // strong channel, showing that the change happened behind the black.
    EXPECT_NEAR(threeQuarters.b, 220 / 2, 12);
    EXPECT_LT(threeQuarters.r, 30);
    frames(15);
    EXPECT_TRUE(isBlue(at(shot("fade_end"), 240, 135)));
}

}  // namespace
