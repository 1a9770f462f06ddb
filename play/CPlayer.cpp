// Index: instance / touch handlers / drawing step and decay / trail geometry.
#include "play/CPlayer.h"

#include <climits>
#include <cmath>
#include <span>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/render/renderer.h"
#include "play/CFruitManage.h"

namespace {

constexpr eng::Color4B kWhite{255, 255, 255, 255};
constexpr eng::Color4B kOrange{255, 200, 0, 255};
constexpr eng::Color4B kYellow{255, 255, 0, 255};

// Half-width of the ribbon at stored point k (k >= 1): 5 right behind the oldest point, 15
// everywhere nearer the tip.
float HalfWidth(int k) {
    int w = 5 * k;
    if (w > 6) w = 5 * k - 5 * (k - 3);
    return static_cast<float>(w);
}

// The unit vector of d, unless d is too short to have a direction.
bool UnitDirection(const eng::Vec2& d, eng::Vec2* out) {
    const float length = d.length();
    if (!(length > 1.1920929e-7f)) return false;
    *out = d / length;
    return true;
}

}  // namespace

// --- Instance ---

CPlayer* CPlayer::create() {
    return eng::createWith<CPlayer>();
}

bool CPlayer::init() {
    eng::Size size = eng::Director::getInstance()->getWinSize();
    if (!initWithColor(eng::Color4B{0, 0, 0, 0}, size.width, size.height)) return false;

    m_tPoint.fill(eng::Vec2{});
    m_tCurPos = eng::Vec2{};
    m_iPointNum = 0;
    m_iDrawPhase = 0;
    m_bMove = false;

    // Not swallowing: the buttons and popups under and over the play field still see the
    // finger. Cancelled touches are left alone; the decay clears the moving flag anyway.
    eng::EventListenerTouchAllAtOnce* listener = eng::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<eng::Touch*>& touches, eng::Event* e) {
        onTouchesBegan(touches, e);
    };
    listener->onTouchesMoved = [this](const std::vector<eng::Touch*>& touches, eng::Event* e) {
        onTouchesMoved(touches, e);
    };
    listener->onTouchesEnded = [this](const std::vector<eng::Touch*>& touches, eng::Event* e) {
        onTouchesEnded(touches, e);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
    return true;
}

// --- Touch handlers ---

// A new finger restarts the trail at its own point; it does not cut until it moves.
void CPlayer::onTouchesBegan(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    (void)event;
    if (touches.empty()) return;
    m_bMove = false;
    const eng::Vec2 p = touches.front()->getLocation();
    m_tPoint[0] = p;
    m_iPointNum = 1;
    m_tCurPos = p;
}

void CPlayer::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    (void)event;
    if (touches.empty()) return;
    m_tCurPos = touches.front()->getLocation();

    // With the list decayed to empty, slot 0 still holds the last point it had: a finger that
    // rested must move on from there before it cuts again.
    const eng::Vec2& last = m_tPoint[static_cast<size_t>(m_iPointNum > 0 ? m_iPointNum - 1 : 0)];
    const float distanceSq = m_tCurPos.distanceSquared(last);
    const int d = distanceSq < float(INT_MAX) ? static_cast<int>(distanceSq) : INT_MAX;
    if (d <= CPlayer::kMoveThresholdSq) return;

    if (m_iPointNum >= kMaxPoints) {
        DropOldest();
        m_tPoint[kMaxPoints - 1] = m_tCurPos;
        m_iPointNum = kMaxPoints;
    } else {
        m_bMove = true;
        m_tPoint[static_cast<size_t>(m_iPointNum)] = m_tCurPos;
        ++m_iPointNum;
    }
}

// A lifted finger stops cutting at once and closes a running combo window; the trail it left
// decays on its own.
void CPlayer::onTouchesEnded(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    (void)event;
    if (touches.empty()) return;
    m_bMove = false;
    if (CFruitManage* fruit = CFruitManage::getInstance()) fruit->HitTime(0);
}

// --- Drawing step and decay ---

void CPlayer::DropOldest() {
    if (m_iPointNum <= 0) return;
    for (int i = 1; i < m_iPointNum; ++i)
        m_tPoint[static_cast<size_t>(i - 1)] = m_tPoint[static_cast<size_t>(i)];
    --m_iPointNum;
}

// The decay runs here rather than in a frame update so that it goes on while the game is
// paused: the trail never freezes on screen under the pause or end layers.
void CPlayer::draw(eng::Renderer& renderer, const eng::AffineTransform& transform,
                   uint8_t opacity) {
    (void)transform;
    (void)opacity;
    if (m_iDrawPhase == 0) {
        m_iDrawPhase = 1;
    } else {
        m_iDrawPhase = 0;
        if (m_iPointNum <= 0) {
            m_bMove = false;
            return;
        }
        DropOldest();
    }

    // The command runs when the renderer works through its queue, after the whole scene was
    // visited; it carries its own copy of the points, so it never reaches back into the layer.
    const std::array<eng::Vec2, kMaxPoints> points = m_tPoint;
    const int count = m_iPointNum;
    renderer.addCustom(getGlobalZOrder() + 5.f,
                       [points, count](eng::Renderer& r) { drawLine(r, points.data(), count); });
}

void CPlayer::drawLine(eng::Renderer& renderer, const eng::Vec2* points, int n) {
    if (n <= 2) return;
    ENG_DEBUG("draw line index1 = %d", n);
    eng::Vertex vertices[kMaxTrailVertices];
    const int count = BuildTrail(points, n, vertices);
    ENG_DEBUG("draw line index2 = %d", n);
    ENG_DEBUG("draw line index3 = %d", n);
    // Plain coloured triangles in design points: no texture, no transform but the view's.
    renderer.drawTriangles(nullptr, std::span<const eng::Vertex>(vertices, size_t(count)));
}

// --- Trail geometry ---

// The edges are offset across the swipe, perpendicular to the direction of travel at each
// point (from the point before it to the point after it), so the ribbon is as thick going up
// the screen as going across it. L is on the left of the direction of travel, R on the right.
// Where the neighbours give no direction (points on top of each other) the direction of the
// newer point is kept; with none at all the edges lie straight above (L) and below (R).
int CPlayer::BuildTrail(const eng::Vec2* points, int n, eng::Vertex* out) {
    if (n > kMaxPoints) n = kMaxPoints;
    if (n <= 2) return 0;

    eng::Vec2 P[kMaxPoints];
    for (int k = 0; k < n; ++k) P[k] = points[k];

    eng::Vec2 L[kMaxPoints], R[kMaxPoints];
    eng::Vec2 direction{1.f, 0.f};
    for (int k = n - 2; k >= 1; --k) {
        eng::Vec2 d;
        if (UnitDirection(P[k + 1] - P[k - 1], &d) || UnitDirection(P[k + 1] - P[k], &d) ||
            UnitDirection(P[k] - P[k - 1], &d))
            direction = d;
        const eng::Vec2 offset = direction.perpendicular() * HalfWidth(k);
        L[k] = P[k] + offset;
        R[k] = P[k] - offset;
    }
    L[0] = R[0] = P[0];

    int count = 0;
    auto put = [out, &count](const eng::Vec2& p, const eng::Color4B& colour) {
        out[count++] = eng::Vertex{p.x, p.y, colour, 0.f, 0.f};
    };
    // The tip: the newest segment, pointed at the finger.
    put(P[n - 1], kWhite);
    put(P[n - 2], kWhite);
    put(L[n - 2], kOrange);
    put(P[n - 1], kWhite);
    put(R[n - 2], kYellow);
    put(P[n - 2], kWhite);
    // Then every older segment, filled from the centre line out to both edges.
    for (int j = n - 3; j >= 0; --j) {
        put(P[j], kWhite);
        put(P[j + 1], kWhite);
        put(L[j + 1], kOrange);

        put(L[j + 1], kWhite);
        put(P[j], kWhite);
        put(L[j], kOrange);

        put(P[j], kWhite);
        put(P[j + 1], kWhite);
        put(R[j], kYellow);

        put(R[j + 1], kYellow);
        put(R[j], kYellow);
        put(P[j + 1], kWhite);
    }
    return count;
}
