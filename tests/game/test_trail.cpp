// The blade's trail: the vertex list (counts, order, colours, half-widths 0/5/15), edges
// across the swipe in every direction, no NaN from points on top of each other, the three debug
// lines only when something is drawn, and the ribbon on screen above a layer at z 20.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "game_test_fixture.h"
#include "play/CPlayer.h"

namespace {

using game_test::GameTest;
using game_test::Near;

constexpr eng::Color4B kW{255, 255, 255, 255};
constexpr eng::Color4B kO{255, 200, 0, 255};
constexpr eng::Color4B kY{255, 255, 0, 255};

std::vector<eng::Vertex> Build(const std::vector<eng::Vec2>& points) {
    std::vector<eng::Vertex> out(CPlayer::kMaxTrailVertices);
    out.resize(size_t(CPlayer::BuildTrail(points.data(), int(points.size()), out.data())));
    return out;
}
eng::Vec2 At(const eng::Vertex& v) {
    return {v.x, v.y};
}

// Where the list puts the edge points: L(n-2) and R(n-2) in the tip, L(j) and R(j) as the
// last corners of the second left and first right triangles of segment j.
struct Edges {
    std::vector<eng::Vec2> L, R;
};
Edges EdgesOf(const std::vector<eng::Vertex>& v, int n) {
    Edges e{std::vector<eng::Vec2>(size_t(n - 1)), std::vector<eng::Vec2>(size_t(n - 1))};
    e.L[size_t(n - 2)] = At(v[2]);
    e.R[size_t(n - 2)] = At(v[4]);
    for (int j = n - 3; j >= 0; --j) {
        const size_t base = 6 + 12 * size_t(n - 3 - j);
        e.L[size_t(j)] = At(v[base + 5]);
        e.R[size_t(j)] = At(v[base + 8]);
    }
    return e;
}

std::vector<eng::Vec2> Horizontal(int n) {
    std::vector<eng::Vec2> p;
    for (int k = 0; k < n; ++k) p.push_back({100.f + 40.f * float(k), 300.f});
    return p;
}

// --- Vertex list ---

TEST(TrailGeometry, VertexCountsAndHalfWidthsFollowThePointCount) {
    struct Case {
        int n;
        int vertices;
        std::vector<float> halfWidths;  // at P[0] .. P[n-2]; P[n-1] is the pointed tip
    } const cases[] = {
        {0, 0, {}},
        {1, 0, {}},
        {2, 0, {}},
        {3, 18, {0.f, 5.f}},
        {4, 30, {0.f, 5.f, 15.f}},
        {5, 42, {0.f, 5.f, 15.f, 15.f}},
    };
    for (const Case& c : cases) {
        const std::vector<eng::Vec2> p = Horizontal(c.n);
        const std::vector<eng::Vertex> v = Build(p);
        ASSERT_EQ(int(v.size()), c.vertices) << c.n << " points";
        if (c.vertices == 0) continue;
        const Edges e = EdgesOf(v, c.n);
        for (int k = 0; k + 1 < c.n; ++k) {
            EXPECT_NEAR(e.L[size_t(k)].distance(p[size_t(k)]), c.halfWidths[size_t(k)], 1e-4f)
                << c.n << " points, L(" << k << ")";
            EXPECT_NEAR(e.R[size_t(k)].distance(p[size_t(k)]), c.halfWidths[size_t(k)], 1e-4f)
                << c.n << " points, R(" << k << ")";
        }
        EXPECT_TRUE(Near(At(v[0]), p.back())) << "the tip ends on the newest point";
    }
    // More points than the blade keeps are cut to five.
    EXPECT_EQ(Build(Horizontal(7)).size(), 42u);
}

TEST(TrailGeometry, VerticesComeInTheTipThenSegmentOrderWithTheirColours) {
    // A left-to-right swipe: the left edge (orange) lies above, the right (yellow) below.
    const std::vector<eng::Vec2> P = Horizontal(4);
    auto L = [&](int k, float w) { return P[size_t(k)] + eng::Vec2{0.f, w}; };
    auto R = [&](int k, float w) { return P[size_t(k)] - eng::Vec2{0.f, w}; };
    struct Expected {
        eng::Vec2 at;
        eng::Color4B colour;
    };
    const std::vector<Expected> expected = {
        // tip: P3 P2 L2, P3 R2 P2
        {P[3], kW},
        {P[2], kW},
        {L(2, 15), kO},
        {P[3], kW},
        {R(2, 15), kY},
        {P[2], kW},
        // segment 1
        {P[1], kW},
        {P[2], kW},
        {L(2, 15), kO},
        {L(2, 15), kW},
        {P[1], kW},
        {L(1, 5), kO},
        {P[1], kW},
        {P[2], kW},
        {R(1, 5), kY},
        {R(2, 15), kY},
        {R(1, 5), kY},
        {P[2], kW},
        // segment 0: L(0) = R(0) = P0
        {P[0], kW},
        {P[1], kW},
        {L(1, 5), kO},
        {L(1, 5), kW},
        {P[0], kW},
        {P[0], kO},
        {P[0], kW},
        {P[1], kW},
        {P[0], kY},
        {R(1, 5), kY},
        {P[0], kY},
        {P[1], kW},
    };
    const std::vector<eng::Vertex> v = Build(P);
    ASSERT_EQ(v.size(), expected.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_TRUE(Near(At(v[i]), expected[i].at)) << "vertex " << i;
        EXPECT_EQ(v[i].color, expected[i].colour) << "vertex " << i;
    }
}

TEST(TrailGeometry, EdgesLieAcrossTheSwipeInEveryDirection) {
    struct Case {
        const char* name;
        eng::Vec2 step;
    } const cases[] = {
        {"right", {40.f, 0.f}}, {"left", {-40.f, 0.f}},     {"up", {0.f, 40.f}},
        {"down", {0.f, -40.f}}, {"diagonal", {30.f, 30.f}}, {"steep", {-7.f, 45.f}},
    };
    const float halfWidths[] = {0.f, 5.f, 15.f, 15.f};
    for (const Case& c : cases) {
        std::vector<eng::Vec2> p;
        for (int k = 0; k < 5; ++k) p.push_back(eng::Vec2{480.f, 320.f} + c.step * float(k));
        const Edges e = EdgesOf(Build(p), 5);
        const eng::Vec2 travel = c.step.normalized();
        for (int k = 1; k < 4; ++k) {
            const eng::Vec2 left = e.L[size_t(k)] - p[size_t(k)];
            const eng::Vec2 right = e.R[size_t(k)] - p[size_t(k)];
            // Same thickness whatever the direction: 2w from edge to edge, square to the swipe.
            EXPECT_NEAR(e.L[size_t(k)].distance(e.R[size_t(k)]), 2.f * halfWidths[k], 1e-3f)
                << c.name << " k=" << k;
            EXPECT_NEAR(left.dot(travel), 0.f, 1e-3f) << c.name << " k=" << k;
            // L on the left of the direction of travel, R on the right.
            EXPECT_GT(travel.cross(left), 0.f) << c.name << " k=" << k;
            EXPECT_LT(travel.cross(right), 0.f) << c.name << " k=" << k;
        }
    }
}

TEST(TrailGeometry, PointsOnTopOfEachOtherNeverGiveNaN) {
    const std::vector<std::vector<eng::Vec2>> lists = {
        {{100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}},
        {{100.f, 100.f}, {150.f, 100.f}, {100.f, 100.f}},                  // there and back
        {{100.f, 100.f}, {100.f, 100.f}, {100.f, 160.f}, {100.f, 160.f}},  // pairs
        {{0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}},                              // the origin
    };
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::vector<eng::Vertex> v = Build(lists[i]);
        const int n = int(lists[i].size());
        ASSERT_EQ(int(v.size()), 6 + 12 * (n - 2));
        for (const eng::Vertex& vertex : v)
            ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y)) << "list " << i;
        // The ribbon keeps its width even where it has no direction of its own.
        const Edges e = EdgesOf(v, n);
        EXPECT_NEAR(e.L[1].distance(e.R[1]), 10.f, 1e-3f) << "list " << i;
    }
}

// --- Drawing ---

class TrailScreenTest : public GameTest {
protected:
    static constexpr eng::Color4B kCover{0, 0, 160, 255};

    void SetUp() override {
        GameTest::SetUp();
        eng::Scene* scene = eng::Scene::create();
        m_play = eng::Layer::create();
        scene->addChild(m_play);
        m_blade = CPlayer::getInstance();
        m_play->addChild(m_blade, 10);
        // An opaque layer over everything, where the pause and end screens go.
        m_play->addChild(eng::LayerColor::create(kCover), 20);
        run(scene);
    }
    void TearDown() override {
        eng::setLogLevel(m_logLevel);
        GameTest::TearDown();
    }

    // A swipe of five points in steps of `step` from `start`, then one frame that draws all
    // five. The decay drops a point every second frame; when it hits the drawn frame the swipe
    // is made again, and the next frame is one that keeps all five.
    eng::Image swipeAndDraw(eng::Vec2 start, eng::Vec2 step, int id) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            down(start.x, start.y, id);
            for (int k = 1; k < 5; ++k) move(start.x + step.x * k, start.y + step.y * k, id);
            frame();
            up(start.x + step.x * 4, start.y + step.y * 4, id);
            if (m_blade->getPointNum() == 5) break;
        }
        EXPECT_EQ(m_blade->getPointNum(), 5);
        eng::Image shot;
        EXPECT_TRUE(m_director->captureScreen(shot));
        return shot;
    }
    // Design point to screen pixel (one pixel per point, rows top to bottom).
    static eng::Color4B pixel(const eng::Image& image, int x, int yDesign) {
        const int y = image.height - 1 - yDesign;
        const uint8_t* p = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static bool covered(const eng::Color4B& c) { return c.r < 40 && c.g < 40 && c.b > 120; }

    eng::Layer* m_play = nullptr;
    CPlayer* m_blade = nullptr;
    eng::LogLevel m_logLevel = eng::getLogLevel();
};

TEST_F(TrailScreenTest, RibbonIsDrawnAboveALayerAtZ20AndAsThickUpAsAcross) {
    // Across at y = 320 through x = 300 .. 540, then up at x = 480 through y = 100 .. 340.
    const eng::Image across = swipeAndDraw({300.f, 320.f}, {60.f, 0.f}, 0);
    const eng::Image up = swipeAndDraw({480.f, 100.f}, {0.f, 60.f}, 1);
    ASSERT_FALSE(across.empty());
    ASSERT_FALSE(up.empty());

    // White centre line over the z-20 layer, between the two points that are 15 wide.
    const eng::Color4B centre = pixel(across, 450, 320);
    EXPECT_GT(int(centre.r) + centre.g + centre.b, 700) << "centre line over the z-20 layer";
    EXPECT_TRUE(covered(pixel(across, 450, 380))) << "the cover is drawn away from the trail";

    // Thickness there: 30 points, give or take a pixel of coverage at the edges.
    int acrossThickness = 0, upThickness = 0;
    for (int d = -40; d <= 40; ++d) {
        if (!covered(pixel(across, 450, 320 + d))) ++acrossThickness;
        if (!covered(pixel(up, 480 + d, 250))) ++upThickness;
    }
    EXPECT_NEAR(acrossThickness, 30, 2);
    EXPECT_NEAR(upThickness, acrossThickness, 1);

    // Orange band on the left of the swipe (above, going right), yellow on the right (below).
    const eng::Color4B left = pixel(across, 450, 332), right = pixel(across, 450, 308);
    EXPECT_LT(left.g, 250) << int(left.r) << "," << int(left.g) << "," << int(left.b);
    EXPECT_GE(right.g, 250) << int(right.r) << "," << int(right.g) << "," << int(right.b);
    EXPECT_LT(right.b, 200) << int(right.r) << "," << int(right.g) << "," << int(right.b);
    // Going up, left is towards smaller x.
    EXPECT_LT(pixel(up, 468, 250).g, 250);
    EXPECT_GE(pixel(up, 492, 250).g, 250);
}

TEST_F(TrailScreenTest, TwoPointsDrawNothingAndWriteNoDebugLines) {
    eng::setLogLevel(eng::LogLevel::Debug);
    testing::internal::CaptureStderr();
    down(300.f, 320.f);
    move(400.f, 320.f);
    frame();
    eng::Image shot;
    ASSERT_TRUE(m_director->captureScreen(shot));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(covered(pixel(shot, 350, 320)));
    EXPECT_EQ(log.find("draw line"), std::string::npos) << log;

    // A third and fourth point bring the trail and its three lines, in order, with the count
    // that was drawn (the frame's decay may have taken one point first).
    move(500.f, 320.f);
    move(600.f, 320.f);
    testing::internal::CaptureStderr();
    frame();
    log = testing::internal::GetCapturedStderr();
    const int n = m_blade->getPointNum();
    ASSERT_GE(n, 3);
    size_t at = 0;
    for (int index = 1; index <= 3; ++index) {
        const std::string line =
            "draw line index" + std::to_string(index) + " = " + std::to_string(n);
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in:\n" << log;
    }
}

}  // namespace
