// Index: small geometry / scoring a plan / PathBuilder (a swipe's points) / swipe geometry:
// reach, cut and bomb boxes / the planner of one sighting.
#include "automation/autoplay/swipe_planner.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "play/ComboReward.h"

namespace pelmora::autoplay {

namespace {

constexpr float kCloseEnough = 1e-3f;
constexpr double kFrameCost = 0.01;  // per frame of swipe
// A fruit cut near the top of its arc is worth more than one cut on its way up: it is slow, so
// the cut is sure, and the rest of its wave has had time to rise beside it for a combo.
constexpr double kRiseValue = 0.4;  // of a cut, lost by cutting a fruit at full rise speed
constexpr float kFullRise = 4.f;    // points per frame upwards that count as full speed
// A finger that goes down on a button presses it (and the menu keeps the touch from the blade):
// the finger keeps this far beyond each button's box.
constexpr float kButtonMargin = 25.f;
constexpr float kDetourClear = 30.f;  // points a way round a bomb keeps beyond its box
constexpr int kFollowFrames = 2;      // frames the stroke goes on after its last cut
constexpr float kFollowStep = 30.f;   // points per frame then

eng::Rect boxAround(eng::Vec2 centre, float halfW, float halfH) {
    return {centre.x - halfW, centre.y - halfH, 2.f * halfW, 2.f * halfH};
}

eng::Rect unite(const eng::Rect& a, const eng::Rect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

eng::Vec2 clampInto(eng::Vec2 p, const eng::Rect& r) {
    return {std::clamp(p.x, r.getMinX(), r.getMaxX()), std::clamp(p.y, r.getMinY(), r.getMaxY())};
}

bool onAButton(eng::Vec2 p, std::span<const eng::Rect> buttons) {
    for (const eng::Rect& button : buttons)
        if (p.x > button.getMinX() - kButtonMargin && p.x < button.getMaxX() + kButtonMargin &&
            p.y > button.getMinY() - kButtonMargin && p.y < button.getMaxY() + kButtonMargin)
            return true;
    return false;
}

// Which fruit the points cut and when, and what the swipe is worth.
void scorePlan(Plan& plan, SwipePlanner& planner, std::span<const size_t> fruit, int blockedUntil) {
    const std::span<const Thing> things = planner.things();
    plan.cutFrame.assign(things.size(), -1);
    plan.cuts = 0;
    plan.bonus = 0;
    plan.value = 0.;
    int nextFree = blockedUntil;
    int windowStart = -1, windowCuts = 0;
    for (size_t k = 1; k < plan.points.size(); ++k) {
        const int t = plan.start + int(k);
        if (t < nextFree) continue;
        int cutsNow = 0;
        const std::span<const eng::Rect> boxes = planner.cutBoxesAt(t);
        for (size_t i : fruit) {
            if (plan.cutFrame[i] >= 0) continue;
            if (!boxes[i].containsPoint(plan.points[k])) continue;
            const Thing& thing = things[i];
            plan.cutFrame[i] = t;
            ++cutsNow;
            const float rise = thing.motion.v.y + thing.motion.a.y * float(t);
            plan.value += 1. - kRiseValue * std::min(1.f, std::max(rise, 0.f) / kFullRise);
        }
        if (cutsNow == 0) continue;
        // The game takes one cut object out of its list per frame and scans nothing behind it
        // meanwhile: cuts after this one count only once those have gone.
        nextFree = t + cutsNow + 1;
        if (windowStart < 0 || t > windowStart + planner.comboFrames() - 1) {
            plan.bonus += comboReward(windowCuts).bonus;
            windowStart = t;
            windowCuts = 0;
        }
        windowCuts += cutsNow;
        plan.cuts += cutsNow;
    }
    plan.bonus += comboReward(windowCuts).bonus;
    plan.value += plan.bonus - kFrameCost * double(plan.points.size());
}

// How far p lies outside the box (negative inside: minus the way to the nearest edge).
float clearance(eng::Vec2 p, const eng::Rect& box) {
    const float dx = std::max({box.getMinX() - p.x, 0.f, p.x - box.getMaxX()});
    const float dy = std::max({box.getMinY() - p.y, 0.f, p.y - box.getMaxY()});
    if (dx > 0.f || dy > 0.f) return std::hypot(dx, dy);
    return -std::min(
        {p.x - box.getMinX(), box.getMaxX() - p.x, p.y - box.getMinY(), box.getMaxY() - p.y});
}

// How far p lies outside the nearest of the boxes (see above); far when there are none.
float clearance(eng::Vec2 p, std::span<const eng::Rect> boxes) {
    float c = 1e30f;
    for (const eng::Rect& box : boxes) c = std::min(c, clearance(p, box));
    return c;
}

// Builds a swipe leg by leg. Every stretch between two frames' points is checked against the
// bombs as it is laid, so a fruit that cannot be reached safely is simply left out.
class PathBuilder {
public:
    static constexpr int kClear = -1;
    static constexpr int kOffScreen = -2;

    // Lays the swipe into `plan` (whose storage it reuses).
    PathBuilder(SwipePlanner& planner, std::span<const eng::Rect> buttons, int start, Plan& plan)
        : m_planner(planner),
          m_things(planner.things()),
          m_buttons(buttons),
          m_reach(planner.reach()),
          m_plan(plan) {
        m_plan.start = start;
        m_plan.points.clear();
        // Many swipes are weighed every frame: their points are laid without regrowing.
        m_plan.points.reserve(size_t(kMaxSwipeFrames) + 2);
    }

    // Puts the finger down so that its first move cuts `fruit`; false when there is no safe way.
    bool begin(size_t fruit, eng::Vec2 towards) {
        const int t = m_plan.start + 1;
        eng::Vec2 cut;
        if (!cutPoint(fruit, t, &cut)) return false;
        eng::Vec2 natural = towards - cut;
        natural = natural.length() > 1.f ? natural.normalized()
                                         : eng::Vec2{cut.x < m_reach.getMidX() ? 1.f : -1.f, 0.f};
        // The natural lead-in comes from the side away from the next fruit; else any side clear.
        for (float degrees : {0.f, 45.f, -45.f, 90.f, -90.f, 135.f, -135.f, 180.f}) {
            const float r = degrees * 3.14159265f / 180.f;
            const eng::Vec2 dir{natural.x * std::cos(r) - natural.y * std::sin(r),
                                natural.x * std::sin(r) + natural.y * std::cos(r)};
            const eng::Vec2 down = clampInto(cut - dir * kLeadIn, m_reach);
            if ((down - cut).length() < kMinStep + 1.f || onAButton(down, m_buttons)) continue;
            if (!pointClear(down, m_plan.start) || stretchConflict(down, cut, t) != kClear)
                continue;
            m_plan.points = {down, cut};
            m_t = t;
            m_at = cut;
            return true;
        }
        return false;
    }

    // Goes on to cut `fruit` next, straight or around a bomb; false (path unchanged) when it
    // cannot be reached in time or safely.
    bool visit(size_t fruit) {
        const Motion& m = m_things[fruit].motion;
        int n = 1;
        for (int pass = 0; pass < 3; ++pass)
            n = std::max(1, int(std::ceil((m.at(float(m_t + n)) - m_at).length() / kMaxStep)));
        // Cuts are spaced: the object cut the frame before must have left the game's list.
        const int t = std::max(m_t + n, m_t + 2);
        if (t - m_plan.start > kMaxSwipeFrames) return false;
        eng::Vec2 cut;
        if (!cutPoint(fruit, t, &cut)) return false;
        const int bomb = legConflict(m_at, m_t, cut, t);
        if (bomb == kClear) {
            lay(cut, t);
            return true;
        }
        if (bomb == kOffScreen) return false;
        // Around the bomb in the way: along its side, or by one point off the leg's middle.
        const eng::Rect box = bombBox(m_things[size_t(bomb)], 0.5f * float(m_t + t));
        const eng::Vec2 centre{box.getMidX(), box.getMidY()};
        const float half = 0.5f * box.size.width + kDetourClear;
        const eng::Vec2 leg = cut - m_at;
        const eng::Vec2 dir = leg.length() > 1.f ? leg.normalized() : eng::Vec2{1.f, 0.f};
        for (float sign : {1.f, -1.f}) {
            const eng::Vec2 side = dir.perpendicular() * sign;
            const eng::Vec2 alongside[] = {centre + side * half - dir * half,
                                           centre + side * half + dir * half};
            const eng::Vec2 offMiddle[] = {m_at + leg * 0.5f + side * (half + kDetourClear)};
            if (detour(fruit, alongside, t) || detour(fruit, offMiddle, t)) return true;
        }
        return false;
    }

    // Carries the stroke on past the last cut for a few frames, as a hand does, while that is
    // safe: the blade draws its trail from three points on.
    void followThrough() {
        if (m_plan.points.size() < 2) return;
        const eng::Vec2 last = m_plan.points.back() - m_plan.points[m_plan.points.size() - 2];
        if (last.length() < 1.f) return;
        const eng::Vec2 step = last.normalized() * kFollowStep;
        for (int k = 0; k < kFollowFrames; ++k) {
            const eng::Vec2 next = m_at + step;
            if (m_t + 1 - m_plan.start > kMaxSwipeFrames) return;
            if (stretchConflict(m_at, next, m_t + 1) != kClear) return;
            lay(next, m_t + 1);
        }
    }

private:
    bool cutPoint(size_t fruit, int t, eng::Vec2* out) const {
        return m_planner.cutPointAt(fruit, t, out);
    }

    bool pointClear(eng::Vec2 p, int t) const {
        return clearance(p, m_planner.bombBoxesAt(t)) > 0.f;
    }

    // What the stretch covered in the frame ending at t runs into: kClear, kOffScreen, or the
    // index of the bomb.
    int stretchConflict(eng::Vec2 a, eng::Vec2 b, int t) const {
        if (!m_reach.containsPoint(a) || !m_reach.containsPoint(b)) return kOffScreen;
        const std::span<const eng::Rect> boxes = m_planner.sweptBombBoxesAt(t);
        for (size_t j = 0; j < boxes.size(); ++j)
            if (segmentTouchesBox(a, b, boxes[j])) return int(m_planner.bombs()[j]);
        return kClear;
    }

    // What the leg from `from` (at frame fromT) to `to` (at toT) runs into first, as
    // stretchConflict tells it.
    int legConflict(eng::Vec2 from, int fromT, eng::Vec2 to, int toT) const {
        eng::Vec2 prev = from;
        for (int k = 1; k <= toT - fromT; ++k) {
            const eng::Vec2 p = from + (to - from) * (float(k) / float(toT - fromT));
            const int conflict = stretchConflict(prev, p, fromT + k);
            if (conflict != kClear) return conflict;
            prev = p;
        }
        return kClear;
    }

    // Through the points of `route` to the fruit, at full speed; false (nothing laid) when a
    // leg is unsafe or the fruit cannot be met in time.
    bool detour(size_t fruit, std::span<const eng::Vec2> route, int directT) {
        constexpr size_t kMostVias = 2;
        std::pair<eng::Vec2, int> legs[kMostVias];
        size_t legCount = 0;
        eng::Vec2 at = m_at;
        int t = m_t;
        for (const eng::Vec2& point : route.first(std::min(route.size(), kMostVias))) {
            const eng::Vec2 via = clampInto(point, m_reach);
            const int viaT = t + std::max(1, int(std::ceil((via - at).length() / kMaxStep)));
            if (legConflict(at, t, via, viaT) != kClear) return false;
            legs[legCount++] = {via, viaT};
            at = via;
            t = viaT;
        }
        const Motion& m = m_things[fruit].motion;
        int n = 1;
        for (int pass = 0; pass < 3; ++pass)
            n = std::max(1, int(std::ceil((m.at(float(t + n)) - at).length() / kMaxStep)));
        const int cutT = std::max(directT, t + n);
        if (cutT - m_plan.start > kMaxSwipeFrames) return false;
        eng::Vec2 cut;
        if (!cutPoint(fruit, cutT, &cut) || legConflict(at, t, cut, cutT) != kClear) return false;
        for (const auto& [via, viaT] : std::span(legs, legCount)) lay(via, viaT);
        lay(cut, cutT);
        return true;
    }

    void lay(eng::Vec2 to, int toT) {
        for (int k = 1; k <= toT - m_t; ++k)
            m_plan.points.push_back(m_at + (to - m_at) * (float(k) / float(toT - m_t)));
        m_t = toT;
        m_at = to;
    }

    SwipePlanner& m_planner;
    std::span<const Thing> m_things;
    std::span<const eng::Rect> m_buttons;
    eng::Rect m_reach;
    Plan& m_plan;
    int m_t = 0;     // frame of the last point laid
    eng::Vec2 m_at;  // the last point laid
};

// Lays into `plan` the swipe through the fruit of `order`, in that order, leaving out those it
// cannot reach in time or safely; false (the plan left empty) when it can start on none of them.
bool buildPath(SwipePlanner& planner, std::span<const size_t> order,
               std::span<const eng::Rect> buttons, int start, Plan& plan) {
    const std::span<const Thing> things = planner.things();
    PathBuilder builder(planner, buttons, start, plan);
    size_t first = 0;
    for (; first < order.size(); ++first) {
        const Motion& m = things[order[first]].motion;
        const eng::Vec2 towards = first + 1 < order.size()
                                      ? things[order[first + 1]].motion.at(float(start + 3))
                                      : m.at(float(start + 1));
        if (builder.begin(order[first], towards)) break;
    }
    if (first == order.size()) {
        plan.points.clear();
        return false;
    }
    for (size_t j = first + 1; j < order.size(); ++j) builder.visit(order[j]);
    builder.followThrough();
    return true;
}

}  // namespace

// --- Swipe geometry ---

eng::Rect reachArea(const eng::Rect& visible) {
    constexpr float side = 14.f, bottom = 30.f, top = 14.f;
    return {visible.getMinX() + side, visible.getMinY() + bottom,
            std::max(0.f, visible.size.width - 2.f * side),
            std::max(0.f, visible.size.height - bottom - top)};
}

eng::Rect cutBox(const Thing& fruit, float t) {
    const float half =
        std::max(10.f, 0.5f * std::min(fruit.size.width, fruit.size.height) - (4.f + 0.25f * t));
    return boxAround(fruit.motion.at(t), half, half);
}

eng::Rect bombBox(const Thing& bomb, float t) {
    const float margin = 16.f + 0.4f * std::max(t, 0.f) + (bomb.known ? 0.f : 40.f);
    const float half = 0.5f * std::hypot(bomb.size.width, bomb.size.height) + margin;
    return boxAround(bomb.motion.at(t), half, half);
}

bool segmentTouchesBox(eng::Vec2 a, eng::Vec2 b, const eng::Rect& box) {
    // Liang-Barsky: clip the segment's parameter range against the four edges.
    float t0 = 0.f, t1 = 1.f;
    const eng::Vec2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x - box.getMinX(), box.getMaxX() - a.x, a.y - box.getMinY(),
                        box.getMaxY() - a.y};
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(p[i]) < kCloseEnough) {
            if (q[i] < 0.f) return false;
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0.f)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

bool pathIsSafe(const Plan& plan, std::span<const Thing> things, const eng::Rect& visible,
                size_t from, int shift) {
    const eng::Rect reach = reachArea(visible);
    for (size_t k = from; k < plan.points.size(); ++k) {
        const eng::Vec2 p = plan.points[k];
        const float t = float(plan.start + int(k) + shift);
        if (!reach.containsPoint(p)) return false;
        for (const Thing& bomb : things) {
            if (!bomb.bomb) continue;
            const bool clash =
                k == 0 ? bombBox(bomb, t).containsPoint(p)
                       : segmentTouchesBox(plan.points[k - 1], p,
                                           unite(bombBox(bomb, t - 1.f), bombBox(bomb, t)));
            if (clash) return false;
        }
    }
    return true;
}

Plan planSwipe(std::span<const Thing> things, const eng::Rect& visible, int start, int blockedUntil,
               std::span<const eng::Rect> buttons) {
    SwipePlanner planner;
    planner.look(things, visible, blockedUntil, buttons);
    return planner.plan(start);
}

// --- The planner of one sighting ---

void SwipePlanner::look(std::span<const Thing> things, const eng::Rect& visible, int blockedUntil,
                        std::span<const eng::Rect> buttons) {
    m_things = things;
    m_reach = reachArea(visible);
    m_blockedUntil = blockedUntil;
    m_buttons = buttons;
    m_bombs.clear();
    m_fruit.clear();
    for (size_t i = 0; i < things.size(); ++i) {
        if (things[i].bomb)
            m_bombs.push_back(i);
        else if (things[i].known)
            m_fruit.push_back(i);
    }
    const size_t frames = size_t(kKeptFrames);
    m_cutBoxes.resize(frames * things.size());
    m_bombBoxes.resize(frames * m_bombs.size());
    m_sweptBoxes.resize(frames * m_bombs.size());
    m_cutKnown.assign(frames, 0);
    m_cutPoints.resize(frames * things.size());
    // The kept aims carry the look they were made for: none has to be cleared.
    if (++m_look == 0) {
        for (KeptPoint& kept : m_cutPoints) kept.look = 0;
        m_look = 1;
    }
    m_bombKnown.assign(frames, 0);
    m_sweptKnown.assign(frames, 0);
}

std::span<const eng::Rect> SwipePlanner::workOutCutBoxes(int t) {
    const bool kept = t >= 0 && t < kKeptFrames;
    if (!kept) m_farCut.resize(m_things.size());
    eng::Rect* boxes = kept ? m_cutBoxes.data() + size_t(t) * m_things.size() : m_farCut.data();
    for (size_t i : m_fruit) boxes[i] = cutBox(m_things[i], float(t));
    if (kept) m_cutKnown[size_t(t)] = 1;
    return {boxes, m_things.size()};
}

std::span<const eng::Rect> SwipePlanner::workOutBombBoxes(int t) {
    const size_t n = m_bombs.size();
    const bool kept = t >= 0 && t < kKeptFrames;
    if (!kept) m_farBombs.resize(n);
    eng::Rect* boxes = kept ? m_bombBoxes.data() + size_t(t) * n : m_farBombs.data();
    for (size_t j = 0; j < n; ++j) boxes[j] = bombBox(m_things[m_bombs[j]], float(t));
    if (kept) m_bombKnown[size_t(t)] = 1;
    return {boxes, n};
}

std::span<const eng::Rect> SwipePlanner::workOutSweptBombBoxes(int t) {
    const size_t n = m_bombs.size();
    if (t < 1 || t >= kKeptFrames) {
        m_farSwept.resize(n);
        for (size_t j = 0; j < n; ++j) {
            const Thing& bomb = m_things[m_bombs[j]];
            m_farSwept[j] = unite(bombBox(bomb, float(t - 1)), bombBox(bomb, float(t)));
        }
        return m_farSwept;
    }
    const std::span<const eng::Rect> before = bombBoxesAt(t - 1);
    const std::span<const eng::Rect> now = bombBoxesAt(t);
    eng::Rect* boxes = m_sweptBoxes.data() + size_t(t) * n;
    for (size_t j = 0; j < n; ++j) boxes[j] = unite(before[j], now[j]);
    m_sweptKnown[size_t(t)] = 1;
    return {boxes, n};
}

bool SwipePlanner::cutPointAt(size_t fruit, int t, eng::Vec2* out) {
    if (m_things[fruit].bomb || !m_things[fruit].known) return false;
    if (t < 0 || t >= kKeptFrames) return aimAt(fruit, t, out);
    KeptPoint& kept = m_cutPoints[size_t(t) * m_things.size() + fruit];
    if (kept.look != m_look) {
        kept.look = m_look;
        kept.found = aimAt(fruit, t, &kept.point);
    }
    if (kept.found) *out = kept.point;
    return kept.found;
}

bool SwipePlanner::aimAt(size_t fruit, int t, eng::Vec2* out) {
    const eng::Rect box = cutBoxesAt(t)[fruit];
    const eng::Vec2 centre{box.getMidX(), box.getMidY()};
    if (!m_reach.containsPoint(centre)) return false;
    float best = -1e30f;
    const float half = box.size.width * 0.5f;
    // The eight ways round the centre, worked out once: this runs for every fruit and frame
    // aimed at.
    static const std::array<eng::Vec2, 8> s_ways = [] {
        std::array<eng::Vec2, 8> ways;
        for (int k = 0; k < 8; ++k) {
            const float r = float(k) * 3.14159265f / 4.f;
            ways[size_t(k)] = {std::cos(r), std::sin(r)};
        }
        return ways;
    }();
    const std::span<const eng::Rect> bombs = bombBoxesAt(t);
    for (float scale : {0.f, 0.5f, 0.9f}) {
        for (int k = 0; k < (scale == 0.f ? 1 : 8); ++k) {
            const eng::Vec2 p = centre + s_ways[size_t(k)] * (half * scale);
            if (!m_reach.containsPoint(p)) continue;
            const float c = clearance(p, bombs);
            // The centre is kept while it is comfortably clear: it forgives the most error.
            if (scale == 0.f && c >= 30.f) {
                *out = p;
                return true;
            }
            if (c > best) {
                best = c;
                *out = p;
            }
        }
    }
    return best > 0.f;
}

const Plan& SwipePlanner::plan(int start) {
    static const Plan s_none;
    if (start + 1 < m_blockedUntil || m_fruit.empty()) return s_none;

    std::vector<size_t>& leftToRight = m_orders[0];
    leftToRight = m_fruit;
    // Left to right a few frames ahead, fruit level with each other in the order they were
    // seen: a stable insertion sort, as a handful of fruit needs no buffer.
    const float tRef = float(start + 4);
    for (size_t j = 1; j < leftToRight.size(); ++j) {
        const size_t moving = leftToRight[j];
        const float x = m_things[moving].motion.at(tRef).x;
        size_t k = j;
        for (; k > 0 && x < m_things[leftToRight[k - 1]].motion.at(tRef).x; --k)
            leftToRight[k] = leftToRight[k - 1];
        leftToRight[k] = moving;
    }
    m_orders[1].assign(leftToRight.rbegin(), leftToRight.rend());

    const Plan* best = &s_none;
    for (int k = 0; k < 2; ++k) {
        Plan& plan = m_candidates[k];
        if (!buildPath(*this, m_orders[k], m_buttons, start, plan)) continue;
        scorePlan(plan, *this, m_fruit, m_blockedUntil);
        if (plan.cuts > 0 && (best->empty() || plan.value > best->value)) best = &plan;
    }
    return *best;
}

int lastInReach(const Thing& thing, const eng::Rect& visible) {
    const eng::Rect reach = reachArea(visible);
    // A falling object is below the reach, for good, once its arc has come down a point under
    // the reach's bottom: the frames after that (most of the look-ahead for an object already
    // past its top) are passed over. Worked out in doubles on the same parabola, a point's slack
    // is far more than the float positions' rounding error while the figures stay moderate and
    // the fall is not so slight that the root is lost to cancellation.
    int from = kLookAhead;
    const Motion& m = thing.motion;
    constexpr double kModerate = 1e5;
    const double t2 = 0.5 * double(kLookAhead) * double(kLookAhead);
    if (m.a.y < -1e-3f && std::fabs(m.p.y) < kModerate &&
        std::fabs(m.v.y) * kLookAhead < kModerate && std::fabs(m.a.y) * t2 < kModerate &&
        std::fabs(reach.getMinY()) < kModerate) {
        // p + v t + a t^2 / 2 = floor: past its later root the arc is below the floor.
        const double a = m.a.y, v = m.v.y, c = double(m.p.y) - (double(reach.getMinY()) - 1.);
        const double discriminant = v * v - 2. * a * c;
        if (discriminant < 0.) return 0;  // never up to the floor
        const double later = (-v - std::sqrt(discriminant)) / a;
        if (later < 1.) return 0;
        if (later < double(kLookAhead)) from = int(later);
    }
    for (int t = from; t >= 1; --t)
        if (reach.containsPoint(m.at(float(t)))) return t;
    return 0;
}

}  // namespace pelmora::autoplay
