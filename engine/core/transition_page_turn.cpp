#include "engine/core/transition_page_turn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// Light on the paper: the flat front is 1; the roll darkens toward its top, where the page
// turns its back to the viewer; the back is darker still and lightens as it lies flat again.
constexpr float kRollTopFront = 0.72f;
constexpr float kBackUpright = 0.52f;
constexpr float kBackFlat = 0.70f;
constexpr uint8_t kShadowAlpha = 120;

// The corner lifts slowly and the page leaves at speed, as when flicked: the sweep's speed grows
// from half to one and a half times the mean.
float easeIn(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return 0.5f * t + 0.5f * t * t;
}

Color4B shaded(const Color4B& tint, float shade) {
    auto c = [shade](uint8_t v) { return static_cast<uint8_t>(std::lround(v * shade)); };
    return {c(tint.r), c(tint.g), c(tint.b), tint.a};
}
}  // namespace

// --- PageCurl ---

PageCurl::PageCurl(float width, float height, float progress) {
    const float e = easeIn(progress);
    // The fold starts steep at the corner and flattens as the page goes, as a hand turns it.
    const float angle = -(40.f - 18.f * e) * kPi / 180.f;
    m_normal = {std::cos(angle), std::sin(angle)};
    m_radius = std::max(height, 1.f) * (0.05f + 0.12f * e);
    const float corners[4] = {0.f, width * m_normal.x, height * m_normal.y,
                              width * m_normal.x + height * m_normal.y};
    const float cMax = *std::max_element(corners, corners + 4);
    const float cMin = *std::min_element(corners, corners + 4);
    // From the lower-right corner (nothing curled) to a line past the far corner by half a turn
    // of the roll, where every point has rolled over and lies beyond the page: nothing is left.
    m_axis = cMax - e * (cMax - cMin + kPi * m_radius);
}

PageCurl::Point PageCurl::deform(const Vec2& p) const {
    Point out;
    const float along = p.dot(m_normal);
    const float s = along - m_axis;  // distance past the axis, along the page
    if (s <= 0.f) {
        out.position = p;
        return out;
    }
    const float halfTurn = kPi * m_radius;
    float moved;
    if (s < halfTurn) {
        const float phi = s / m_radius;  // angle round the roll
        const float cosPhi = std::cos(phi);
        moved = m_axis + m_radius * std::sin(phi);
        out.height = m_radius * (1.f - cosPhi);
        out.back = phi > kPi * 0.5f;
        out.shade = out.back ? kBackUpright + (kBackFlat - kBackUpright) * -cosPhi
                             : kRollTopFront + (1.f - kRollTopFront) * cosPhi;
    } else {
        moved = m_axis - (s - halfTurn);  // over the top: lies back on the page, upside down
        out.height = 2.f * m_radius;
        out.back = true;
        out.shade = kBackFlat;
    }
    out.position = p + m_normal * (moved - along);
    return out;
}

// --- TransitionPageTurn ---

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
    auto* transition = new TransitionPageTurn();
    if (transition->initWithDuration(duration, scene, backwards)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionPageTurn::TransitionPageTurn() = default;

TransitionPageTurn::~TransitionPageTurn() = default;

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards) {
    m_backwards = backwards;
    return TransitionScene::initWithDuration(duration, scene);
}

void TransitionPageTurn::cleanup() {
    TransitionScene::cleanup();
    m_pageTexture.reset();
    m_pageRenderer.reset();
}

void TransitionPageTurn::buildPageMesh(float width, float height, float progress,
                                       const Color4B& tint, std::vector<Vertex>& out) {
    out.clear();
    if (progress >= 1.f || width <= 0.f || height <= 0.f) return;
    const PageCurl curl(width, height, progress);
    const Vec2 n = curl.getAxisNormal();
    const float axis = curl.getAxisOffset();
    auto flatVertex = [&](const Vec2& p) {
        return Vertex{p.x, p.y, tint, p.x / width, 1.f - p.y / height};
    };

    // The part still lying flat is one convex polygon: the page cut by the axis line. Drawn in
    // one piece, it has no seams between grid rows (software rasterisers leave gaps along
    // shared horizontal edges).
    const Vec2 corners[4] = {{0.f, 0.f}, {width, 0.f}, {width, height}, {0.f, height}};
    std::vector<Vec2> flat;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = corners[i], b = corners[(i + 1) % 4];
        const float da = a.dot(n) - axis, db = b.dot(n) - axis;
        if (da <= 0.f) flat.push_back(a);
        if ((da < 0.f && db > 0.f) || (da > 0.f && db < 0.f))
            flat.push_back(a + (b - a) * (da / (da - db)));
    }
    for (size_t i = 1; i + 1 < flat.size(); ++i) {
        out.push_back(flatVertex(flat[0]));
        out.push_back(flatVertex(flat[i]));
        out.push_back(flatVertex(flat[i + 1]));
    }

    // The curled part: grid cells with a corner off the flat page, deformed.
    constexpr int kStride = kColumns + 1;
    struct GridPoint {
        PageCurl::Point p;
        float u, v;
    };
    std::vector<GridPoint> grid;
    grid.reserve(static_cast<size_t>(kStride * (kRows + 1)));
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            const float u = static_cast<float>(i) / kColumns;
            const float v = static_cast<float>(j) / kRows;
            grid.push_back({curl.deform({width * u, height * v}), u, 1.f - v});
        }
    }
    // Two triangles per cell, drawn lowest first: where the roll or the page's back lies over
    // another part of the page, the higher part covers it.
    struct Triangle {
        int a, b, c;
        float height;
    };
    std::vector<Triangle> triangles;
    triangles.reserve(kColumns * kRows * 2);
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            const int p00 = j * kStride + i, p10 = p00 + 1, p01 = p00 + kStride, p11 = p01 + 1;
            const auto h = [&grid](int a, int b, int c) {
                return grid[a].p.height + grid[b].p.height + grid[c].p.height;
            };
            if (h(p00, p10, p01) > 0.f) triangles.push_back({p00, p10, p01, h(p00, p10, p01)});
            if (h(p01, p10, p11) > 0.f) triangles.push_back({p01, p10, p11, h(p01, p10, p11)});
        }
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& x, const Triangle& y) { return x.height < y.height; });
    out.reserve(out.size() + triangles.size() * 3);
    for (const Triangle& t : triangles) {
        for (int index : {t.a, t.b, t.c}) {
            const GridPoint& g = grid[index];
            out.push_back({g.p.position.x, g.p.position.y, shaded(tint, g.p.shade), g.u, g.v});
        }
    }
}

bool TransitionPageTurn::renderPage(Scene* page) {
    Director* director = Director::getInstance();
    RenderDevice* device =
        director->getPlatform() ? director->getPlatform()->getRenderDevice() : nullptr;
    if (!device) return false;
    const Size pixels = device->getOutputSize();
    const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    if (w <= 0 || h <= 0) return false;
    if (!m_pageTexture || m_pageTexture->getPixelsWide() != w ||
        m_pageTexture->getPixelsHigh() != h) {
        m_pageTexture.reset();
        TextureId id = device->createRenderTarget(w, h);
        if (id != 0) m_pageTexture = Texture2D::createWithId(id, w, h);
        if (!m_pageTexture) {
            if (!m_loggedNoTarget)
                ENG_ERROR("page turn: no %d x %d render target; the scenes cut over instead", w, h);
            m_loggedNoTarget = true;
            return false;
        }
    }
    if (!m_pageRenderer) m_pageRenderer = std::make_unique<Renderer>();
    m_pageRenderer->beginFrame();
    page->visit(*m_pageRenderer, AffineTransform::identity(), 255);
    // The same mapping as the screen's: the visible rectangle fills the target, y flipped.
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const float s = visible.width > 0.f ? pixels.width / visible.width : 1.f;
    const AffineTransform designToTarget{s,  0.f,           0.f,
                                         -s, -origin.x * s, pixels.height + origin.y * s};
    device->setRenderTarget(m_pageTexture->getId());
    m_pageRenderer->render(*device, designToTarget, Color4B{0, 0, 0, 255});
    device->setRenderTarget(0);
    return true;
}

void TransitionPageTurn::drawTransition(Renderer& renderer, const AffineTransform& transform,
                                        uint8_t opacity, float progress) {
    Scene* page = m_backwards ? getInScene() : getOutScene();
    Scene* under = m_backwards ? getOutScene() : getInScene();
    const float curl = m_backwards ? 1.f - progress : progress;
    if (progress >= 1.f || !page || !renderPage(page)) {
        // Nothing to curl (no outgoing scene, no render device): cut over at the middle.
        Scene* shown = page && curl < 0.5f && progress < 1.f ? page : under;
        if (shown) shown->visit(renderer, transform, opacity);
        return;
    }
    if (under) under->visit(renderer, transform, opacity);

    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    const AffineTransform pageToWorld =
        transform.concat(AffineTransform{1.f, 0.f, 0.f, 1.f, origin.x, origin.y});

    // The roll's shadow on the uncovered scene: a band along the axis, fading outward.
    const PageCurl geometry(visible.width, visible.height, curl);
    const float fade = std::clamp((1.f - curl) * 4.f, 0.f, 1.f) * std::clamp(curl * 8.f, 0.f, 1.f);
    const auto shadowAlpha = static_cast<uint8_t>(kShadowAlpha * fade * opacity / 255.f);
    if (shadowAlpha > 0) {
        const Vec2 n = geometry.getAxisNormal();
        const Vec2 along = n.perpendicular() * (visible.width + visible.height);
        const float r = geometry.getRadius();
        const Vec2 inner = n * (geometry.getAxisOffset() + r);
        const Vec2 outer = n * (geometry.getAxisOffset() + r + r * 0.9f + 6.f);
        const Color4B dark{0, 0, 0, shadowAlpha}, clear{0, 0, 0, 0};
        const Vec2 q[4] = {pageToWorld.apply(inner - along), pageToWorld.apply(inner + along),
                           pageToWorld.apply(outer - along), pageToWorld.apply(outer + along)};
        const Vertex band[6] = {{q[0].x, q[0].y, dark, 0, 0},  {q[1].x, q[1].y, dark, 0, 0},
                                {q[2].x, q[2].y, clear, 0, 0}, {q[2].x, q[2].y, clear, 0, 0},
                                {q[1].x, q[1].y, dark, 0, 0},  {q[3].x, q[3].y, clear, 0, 0}};
        renderer.addTriangles(kOverlayGlobalZ, nullptr, band);
    }

    buildPageMesh(visible.width, visible.height, curl, Color4B{255, 255, 255, opacity}, m_mesh);
    for (Vertex& v : m_mesh) {
        const Vec2 p = pageToWorld.apply({v.x, v.y});
        v.x = p.x;
        v.y = p.y;
    }
    renderer.addTriangles(kOverlayGlobalZ, m_pageTexture.get(), m_mesh);
}

}  // namespace eng
