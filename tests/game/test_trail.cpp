// The blade's trail, judged as a ribbon and not as today's vertex list: its vertex count for n
// points, half-widths 0/5/15 measured across the swipe from the triangles it is made of, a
// white centre line between an orange left edge and a yellow right edge, no NaN from points on
// top of each other, the three debug lines only when something is drawn, and the ribbon on
// screen above a layer at z 20. Any triangulation of the same ribbon passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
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

std::vector<eng::Vertex> Build(const std::vector<eng::Vec2>& points) {
    std::vector<eng::Vertex> out(CPlayer::kMaxTrailVertices);
    out.resize(size_t(CPlayer::BuildTrail(points.data(), int(points.size()), out.data())));
    return out;
}

// --- Reading the ribbon from its triangles ---

struct Triangle {
    std::array<eng::Vec2, 3> at;
    std::array<eng::Color4B, 3> colour;
    float area2() const { return (at[1] - at[0]).cross(at[2] - at[0]); }  // twice, signed
};

std::vector<Triangle> Triangles(const std::vector<eng::Vertex>& v) {
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Triangle t;
        for (size_t k = 0; k < 3; ++k) {
            t.at[k] = {v[i + k].x, v[i + k].y};
            t.colour[k] = v[i + k].color;
        }
        out.push_back(t);
    }
    return out;
}

// The stretch of the line at + s * dir (s in points, dir a unit vector) that the ribbon covers:
// the lowest and highest s inside any triangle, or nothing.
std::optional<std::pair<float, float>> CoverAlong(const std::vector<Triangle>& ribbon, eng::Vec2 at,
                                                  eng::Vec2 dir) {
    constexpr float kSlack = 1e-3f;
    std::optional<std::pair<float, float>> cover;
    for (const Triangle& t : ribbon) {
        const float sign = t.area2() > 0 ? 1.f : -1.f;
        if (std::fabs(t.area2()) < 1e-6f) continue;  // no surface
        float lo = -1e4f, hi = 1e4f;
        for (int e = 0; e < 3; ++e) {
            const eng::Vec2 a = t.at[size_t(e)], edge = t.at[size_t((e + 1) % 3)] - a;
            // Inside this edge's half-plane where c0 + s * c1 >= 0.
            const float c0 = sign * edge.cross(at - a) / edge.length();
            const float c1 = sign * edge.cross(dir) / edge.length();
            if (std::fabs(c1) < 1e-9f) {
                if (c0 < -kSlack) hi = lo - 1.f;
            } else if (c1 > 0) {
                lo = std::max(lo, (-kSlack - c0) / c1);
            } else {
                hi = std::min(hi, (-kSlack - c0) / c1);
            }
        }
        if (lo > hi) continue;
        cover = cover ? std::pair{std::min(cover->first, lo), std::max(cover->second, hi)}
                      : std::pair{lo, hi};
    }
    return cover;
}

// How far the ribbon reaches to the left and to the right of `at`, square to `travel`.
struct Reach {
    float left = 0, right = 0;
};
std::optional<Reach> ReachAcross(const std::vector<Triangle>& ribbon, eng::Vec2 at,
                                 eng::Vec2 travel) {
    const eng::Vec2 leftward{-travel.y, travel.x};
    const auto cover = CoverAlong(ribbon, at, leftward);
    if (!cover) return std::nullopt;
    return Reach{cover->second, -cover->first};
}

// The colour the ribbon shows at `p`, blended across the triangle that holds it.
std::optional<std::array<float, 3>> ColourAt(const std::vector<Triangle>& ribbon, eng::Vec2 p) {
    for (const Triangle& t : ribbon) {
        const float area = t.area2();
        if (std::fabs(area) < 1e-6f) continue;
        const float w0 = (t.at[1] - p).cross(t.at[2] - p) / area;
        const float w1 = (t.at[2] - p).cross(t.at[0] - p) / area;
        const float w2 = 1.f - w0 - w1;
        if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f) continue;
        auto mix = [&](auto channel) {
            return w0 * float(channel(t.colour[0])) + w1 * float(channel(t.colour[1])) +
                   w2 * float(channel(t.colour[2]));
        };
        return std::array<float, 3>{mix([](eng::Color4B c) { return c.r; }),
                                    mix([](eng::Color4B c) { return c.g; }),
                                    mix([](eng::Color4B c) { return c.b; })};
    }
    return std::nullopt;
}

// Two vertices w from `at` on opposite sides of it: the ribbon's edges there, whatever the
// direction they were offset in.
bool HasEdgesAt(const std::vector<eng::Vertex>& v, eng::Vec2 at, float w) {
    for (const eng::Vertex& a : v)
        for (const eng::Vertex& b : v) {
            const eng::Vec2 pa{a.x, a.y}, pb{b.x, b.y};
            if (std::fabs(pa.distance(at) - w) < 1e-3f && std::fabs(pb.distance(at) - w) < 1e-3f &&
                std::fabs(pa.distance(pb) - 2.f * w) < 1e-3f)
                return true;
        }
    return false;
}

std::vector<eng::Vec2> Line(int n, eng::Vec2 start, eng::Vec2 step) {
    std::vector<eng::Vec2> p;
    for (int k = 0; k < n; ++k) p.push_back(start + step * float(k));
    return p;
}

// --- Shape ---

TEST(TrailRibbon, VertexCountAndHalfWidthsFollowThePointCount) {
    struct Case {
        int n;
        int vertices;
        std::vector<float> halfWidths;  // at P[0] (oldest) .. P[n-1] (newest, the tip)
    } const cases[] = {
        {0, 0, {}},
        {1, 0, {}},
        {2, 0, {}},
        {3, 18, {0.f, 5.f, 0.f}},
        {4, 30, {0.f, 5.f, 15.f, 0.f}},
        {5, 42, {0.f, 5.f, 15.f, 15.f, 0.f}},
    };
    const eng::Vec2 travel{1.f, 0.f};
    for (const Case& c : cases) {
        const std::vector<eng::Vec2> p = Line(c.n, {100.f, 300.f}, travel * 40.f);
        const std::vector<eng::Vertex> v = Build(p);
        ASSERT_EQ(int(v.size()), c.vertices) << c.n << " points";
        const std::vector<Triangle> ribbon = Triangles(v);
        for (int k = 0; k < int(c.halfWidths.size()); ++k) {
            const std::optional<Reach> reach = ReachAcross(ribbon, p[size_t(k)], travel);
            ASSERT_TRUE(reach) << c.n << " points: nothing covers P[" << k << "]";
            EXPECT_NEAR(reach->left, c.halfWidths[size_t(k)], 0.01f) << c.n << " points, P" << k;
            EXPECT_NEAR(reach->right, c.halfWidths[size_t(k)], 0.01f) << c.n << " points, P" << k;
        }
    }
    // More points than the blade keeps are cut to five.
    EXPECT_EQ(Build(Line(7, {100.f, 300.f}, {40.f, 0.f})).size(), 42u);
}

TEST(TrailRibbon, IsAsThickInEveryDirectionAndSquareToTheSwipe) {
    struct Case {
        const char* name;
        eng::Vec2 step;
    } const cases[] = {
        {"right", {40.f, 0.f}}, {"left", {-40.f, 0.f}},     {"up", {0.f, 40.f}},
        {"down", {0.f, -40.f}}, {"diagonal", {30.f, 30.f}}, {"steep", {-7.f, 45.f}},
    };
    const float halfWidths[] = {0.f, 5.f, 15.f, 15.f, 0.f};
    for (const Case& c : cases) {
        const std::vector<eng::Vec2> p = Line(5, {480.f, 320.f}, c.step);
        const std::vector<Triangle> ribbon = Triangles(Build(p));
        const eng::Vec2 travel = c.step.normalized();
        for (int k = 0; k < 5; ++k) {
            const std::optional<Reach> reach = ReachAcross(ribbon, p[size_t(k)], travel);
            ASSERT_TRUE(reach) << c.name << " k=" << k;
            EXPECT_NEAR(reach->left, halfWidths[k], 0.01f) << c.name << " k=" << k;
            EXPECT_NEAR(reach->right, halfWidths[k], 0.01f) << c.name << " k=" << k;
        }
    }
}

TEST(TrailRibbon, WhiteCentreOrangeLeftEdgeYellowRightEdge) {
    struct Case {
        const char* name;
        eng::Vec2 step;
    } const cases[] = {{"right", {40.f, 0.f}}, {"up", {0.f, 40.f}}, {"diagonal", {-30.f, 30.f}}};
    for (const Case& c : cases) {
        const std::vector<eng::Vec2> p = Line(5, {480.f, 320.f}, c.step);
        const std::vector<Triangle> ribbon = Triangles(Build(p));
        const eng::Vec2 travel = c.step.normalized(), leftward{-travel.y, travel.x};
        // Between P[2] and P[3], where the ribbon is 15 wide on each side; edges just inside.
        const eng::Vec2 mid = (p[2] + p[3]) * 0.5f;
        const auto centre = ColourAt(ribbon, mid);
        const auto left = ColourAt(ribbon, mid + leftward * 14.5f);
        const auto right = ColourAt(ribbon, mid - leftward * 14.5f);
        ASSERT_TRUE(centre && left && right) << c.name;
        for (float channel : *centre) EXPECT_NEAR(channel, 255.f, 0.5f) << c.name << " centre";
        // Orange: full red, less green, little blue; yellow: full red and green, little blue.
        EXPECT_NEAR((*left)[0], 255.f, 0.5f) << c.name;
        EXPECT_LT((*left)[1], 240.f) << c.name << " left edge";
        EXPECT_LT((*left)[2], 160.f) << c.name << " left edge";
        EXPECT_NEAR((*right)[0], 255.f, 0.5f) << c.name;
        EXPECT_GT((*right)[1], 250.f) << c.name << " right edge";
        EXPECT_LT((*right)[2], 60.f) << c.name << " right edge";
        // Every corner of the ribbon is opaque.
        for (const Triangle& t : ribbon)
            for (const eng::Color4B& colour : t.colour) EXPECT_EQ(colour.a, 255) << c.name;
    }
}

TEST(TrailRibbon, PointsOnTopOfEachOtherNeverGiveNaN) {
    const std::vector<std::vector<eng::Vec2>> lists = {
        {{100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}, {100.f, 100.f}},
        {{100.f, 100.f}, {150.f, 100.f}, {100.f, 100.f}},                  // there and back
        {{100.f, 100.f}, {100.f, 100.f}, {100.f, 160.f}, {100.f, 160.f}},  // pairs
        {{0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}},                              // the origin
    };
    const float halfWidths[] = {0.f, 5.f, 15.f, 15.f};
    for (size_t i = 0; i < lists.size(); ++i) {
        const std::vector<eng::Vec2>& p = lists[i];
        const std::vector<eng::Vertex> v = Build(p);
        ASSERT_EQ(int(v.size()), 6 + 12 * (int(p.size()) - 2)) << "list " << i;
        for (const eng::Vertex& vertex : v)
            ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y)) << "list " << i;
        // The ribbon keeps its width even where it has no direction of its own.
        for (size_t k = 1; k + 1 < p.size(); ++k)
            EXPECT_TRUE(HasEdgesAt(v, p[k], halfWidths[k])) << "list " << i << ", P" << k;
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
