// The autoplayer's swipe planner: the best swipe through the fruit it can start at a given frame.
//
// A swipe is a path of one finger point per frame: down just before the first fruit, then
// straight legs through the predicted centre of each fruit in turn (through its part furthest
// from a bomb when one is close), at most kMaxStep points per frame and more than sqrt(24) points
// per move so that the blade counts as moving; the stroke goes on for two frames after the last
// cut (its trail shows), then the finger lifts, which pays the combo at once. Only the finger's
// point at each frame is tested, so the path puts a point inside every fruit; and it keeps every
// point and every stretch between two points clear of every bomb's largest box (any rotation)
// with a margin that grows with how far ahead the prediction reaches, going round a bomb that
// stands between two fruit, or leaving out a fruit it cannot reach safely. Every point stays
// inside the visible area, and the finger never goes down on a button.
//
// The game removes one cut object per frame and tests nothing behind it in that frame, so cuts
// are spaced: after a frame that cuts k fruit, the next cut comes k + 1 frames later at the
// earliest. Combos are paid by the game's own table (comboReward) and window.
#pragma once

#include <span>
#include <vector>

#include "automation/autoplay/motion_fit.h"
#include "engine/base/geometry.h"
#include "play/CFruitManage.h"
#include "play/CPlayer.h"

namespace pelmora::autoplay {

inline constexpr float kFramesPerSecond = 60.f;  // headless frames: exactly 1/60 s each
inline constexpr float kHeadlessFrameTime = 1.f / kFramesPerSecond;

// --- Swipe geometry ---

inline constexpr float kMaxStep = 70.f;  // points per frame a swipe moves at most
inline constexpr float kMinStep = 6.f;   // a move this long surely counts as moving
inline constexpr float kLeadIn = 40.f;   // the finger goes down this far before the first fruit
static_assert(int(kMinStep * kMinStep) > CPlayer::kMoveThresholdSq,
              "a swipe's moves must be long enough for the blade to count as moving");
// Cuts within this many frames share a combo window when frames last `frameTime` seconds: the
// game's window (counted in game time) in whole frames, less its last frame, which a prediction
// a frame late would miss. At least one: a frame's cuts always share a window.
constexpr int comboFramesAt(float frameTime) {
    const int frames = int(CFruitManage::kComboWindow / frameTime + 0.5f) - 1;
    return frames < 1 ? 1 : frames;
}
inline constexpr int kComboFrames = comboFramesAt(kHeadlessFrameTime);
inline constexpr int kMaxSwipeFrames = 30;  // longest swipe
inline constexpr int kLookAhead = 150;      // frames ahead it reasons about

// An object as the planner reasons about it.
struct Thing {
    Motion motion;
    eng::Size size;  // picture, unrotated, design points
    bool bomb = false;
    bool known = false;  // its motion comes from two sightings or more
};

// Where the finger may go: the visible area less a small border.
eng::Rect reachArea(const eng::Rect& visible);
// The region of a fruit that the finger point surely cuts t frames ahead: the unrotated
// picture's inner square (every rotation's box holds it), shrunk by the prediction's error.
eng::Rect cutBox(const Thing& fruit, float t);
// The region the finger must keep out of t frames ahead: the box around the bomb at any
// rotation, grown by a safety margin that widens with t (and more for a bomb seen only once).
eng::Rect bombBox(const Thing& bomb, float t);
// True when the segment a-b passes through the box (edges included).
bool segmentTouchesBox(eng::Vec2 a, eng::Vec2 b, const eng::Rect& box);

// One swipe: the finger goes down at points[0] `start` frames from now, moves to points[k] at
// start + k, and lifts at end().
struct Plan {
    int start = 1;
    std::vector<eng::Vec2> points;
    std::vector<int> cutFrame;  // per thing: the frame it is expected to be cut at, or -1
    int cuts = 0;
    int bonus = 0;      // combo score expected
    double value = 0.;  // the cuts (a cut near the top of its arc worth most), the bonus, less a
                        // little per frame of swipe
    bool empty() const { return points.empty(); }
    int end() const { return start + int(points.size()); }
};

// True when no finger point of `plan` from index `from` on (the down point included when from is
// 0), nor the stretch the finger covers to reach it, strays out of reach or into a bomb box.
// The plan's frames count from the time the motions refer to, plus `shift`.
bool pathIsSafe(const Plan& plan, std::span<const Thing> things, const eng::Rect& visible,
                size_t from = 0, int shift = 0);
// The best safe swipe whose finger goes down `start` frames from now; empty when none cuts
// anything. `blockedUntil`: no cut counts before this frame (cut objects waiting to leave).
// `buttons`: the on-screen buttons (design points) that the finger must not go down on.
Plan planSwipe(std::span<const Thing> things, const eng::Rect& visible, int start,
               int blockedUntil = 0, std::span<const eng::Rect> buttons = {});

// Plans swipes for one sighting, as planSwipe does, when many of them are weighed on the same
// things (the autoplayer weighs a swipe now against swipes a little later, every frame). What
// they all ask for, frame by frame, is worked out on first request and kept for the others: the
// box each fruit is cut in and the box each bomb keeps the finger out of. Its storage is kept
// from one sighting to the next, so weighing a swipe allocates nothing once it has warmed up.
class SwipePlanner {
public:
    // Plans from now on are for these things (kept by reference: they must outlive the plans).
    void look(std::span<const Thing> things, const eng::Rect& visible, int blockedUntil = 0,
              std::span<const eng::Rect> buttons = {});
    // How long a frame lasts from now on (seconds; headless frames until set): the combo window
    // is game time, so the frames it holds depend on the frame rate.
    void setFrameTime(float seconds) { m_comboFrames = comboFramesAt(seconds); }
    int comboFrames() const { return m_comboFrames; }
    // planSwipe(things, visible, start, blockedUntil, buttons) of the last look; the plan stays
    // valid until the next call.
    const Plan& plan(int start);

    std::span<const Thing> things() const { return m_things; }
    const eng::Rect& reach() const { return m_reach; }
    std::span<const size_t> bombs() const { return m_bombs; }
    // cutBox(things()[i], t) at [i] for every fruit i that a plan may cut (seen twice or more);
    // the other entries are left unset.
    std::span<const eng::Rect> cutBoxesAt(int t) {
        if (t >= 0 && t < kKeptFrames && m_cutKnown[size_t(t)])
            return {m_cutBoxes.data() + size_t(t) * m_things.size(), m_things.size()};
        return workOutCutBoxes(t);
    }
    // The point of the fruit to aim at t frames ahead: its centre, or the part of its cut box
    // furthest from the bombs when the centre is close to one; false when none is safe, and for a
    // bomb or a fruit seen only once.
    bool cutPointAt(size_t fruit, int t, eng::Vec2* out);
    // bombBox at frame t of every bomb, in the order of bombs().
    std::span<const eng::Rect> bombBoxesAt(int t) {
        if (t >= 0 && t < kKeptFrames && m_bombKnown[size_t(t)])
            return {m_bombBoxes.data() + size_t(t) * m_bombs.size(), m_bombs.size()};
        return workOutBombBoxes(t);
    }
    // What each bomb's box covers over the frame that ends at t (from its box at t - 1 to its box
    // at t), in the order of bombs().
    std::span<const eng::Rect> sweptBombBoxesAt(int t) {
        if (t >= 1 && t < kKeptFrames && m_sweptKnown[size_t(t)])
            return {m_sweptBoxes.data() + size_t(t) * m_bombs.size(), m_bombs.size()};
        return workOutSweptBombBoxes(t);
    }

private:
    // Frames 0 to kKeptFrames - 1 are kept: a swipe that starts after the longest wait the
    // autoplayer weighs ends before that. Later frames are worked out on every request.
    static constexpr int kKeptFrames = 128;

    bool aimAt(size_t fruit, int t, eng::Vec2* out);
    std::span<const eng::Rect> workOutCutBoxes(int t);
    std::span<const eng::Rect> workOutBombBoxes(int t);
    std::span<const eng::Rect> workOutSweptBombBoxes(int t);

    std::span<const Thing> m_things;
    eng::Rect m_reach;
    int m_blockedUntil = 0;
    std::span<const eng::Rect> m_buttons;
    int m_comboFrames = kComboFrames;
    std::vector<size_t> m_bombs;  // indices in m_things
    std::vector<size_t> m_fruit;  // the fruit that may be cut (seen twice or more), by index

    // Per kept frame t, at [t * m_things.size() + thing] and [t * m_bombs.size() + bomb], and
    // whether frame t has been worked out yet.
    std::vector<eng::Rect> m_cutBoxes, m_bombBoxes, m_sweptBoxes;
    std::vector<char> m_cutKnown, m_bombKnown, m_sweptKnown;
    std::vector<eng::Rect> m_farCut, m_farBombs, m_farSwept;  // a frame not kept, worked out now
    struct KeptPoint {
        unsigned look = 0;  // the look it was made for (m_look)
        bool found = false;
        eng::Vec2 point;
    };
    std::vector<KeptPoint> m_cutPoints;  // aims at [t * m_things.size() + fruit]
    unsigned m_look = 0;                 // counts the looks

    // The two candidate swipes (fruit taken left to right and right to left) and their orders.
    Plan m_candidates[2];
    std::vector<size_t> m_orders[2];
};
// The last frame (1 to kLookAhead) at which the object is within reach, or 0 when never.
int lastInReach(const Thing& thing, const eng::Rect& visible);

}  // namespace pelmora::autoplay
