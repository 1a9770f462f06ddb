// AutoPlayer: a player for headless runs (`autoplay on|off` in a scenario). It sees what a player
// sees, the pictures on screen (where each object is, how big it is, fruit or bomb) and whether
// the game is running, and plays through the same input path as a finger: one finger that goes
// down, swipes and lifts.
//
// How it plays. It follows each picture from frame to frame and fits its motion to the last few
// sightings (sideways drift and the fall of gravity); it knows nothing the screen does not show:
// no speeds, no random draws, nothing about what comes next. While the finger is up it weighs,
// every frame, the best swipe it could start now against the best ones it could start a little
// later: waiting lets a wave rise and gather near the top of its arc, where fruit is slow and
// close together and one stroke cuts several inside the combo window; waiting too long lets
// fruit fall out of reach. A swipe is a path of one finger point per frame: down just before the
// first fruit, then straight legs through the predicted centre of each fruit in turn (through its
// part furthest from a bomb when one is close), at most kMaxStep points per frame and more than
// sqrt(24) points per move so that the blade counts as moving; the stroke goes on for two frames
// after the last cut (its trail shows), then the finger lifts, which pays the combo at once. Only
// the finger's point at each frame is tested, so the path puts a point inside every fruit; and it
// keeps every point and every stretch between two points clear of every bomb's largest box (any
// rotation) with a margin that grows with how far ahead the prediction reaches, going round a bomb
// that stands between two fruit, or leaving out a fruit it cannot reach safely. A swipe whose path
// a newly seen bomb would cross is abandoned at once (the finger lifts). Every point stays inside
// the visible area, and the finger never goes down on the pause or item buttons.
//
// The game removes one cut object per frame and tests nothing behind it in that frame, so cuts
// are spaced: after a frame that cuts k fruit, the next cut comes k + 1 frames later at the
// earliest.
//
// Deterministic: no randomness of its own; the same game gives the same swipes.
//
// Index: what it sees and does / motion / swipe geometry / the player / the script command.
#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"

namespace pelmora {

class ScriptRunner;

namespace autoplay {

// --- What it sees and does ---

struct SeenObject {
    const void* id = nullptr;  // the picture itself: lets the eye follow it from frame to frame
    int kind = 0;              // 1 to 8 fruit; above 8 a bomb
    eng::Vec2 position;        // centre of the picture, design points
    eng::Size size;            // the picture as drawn, unrotated (scaled), design points
};

struct Sight {
    long long frame = 0;              // frames run so far: the sighting shows the end of that frame
    bool playing = false;             // a game is on: not paused, not over
    eng::Rect visible;                // the visible area, design points
    std::vector<SeenObject> objects;  // every object on screen, in the order it was thrown
};

struct FingerAction {
    enum class Type { Down, Move, Up };
    Type type = Type::Move;
    eng::Vec2 at;  // design points
};

// --- Motion ---

// Where an object is t frames after its latest sighting: p + v t + a t^2 / 2.
struct Motion {
    eng::Vec2 p;
    eng::Vec2 v;  // points per frame
    eng::Vec2 a;  // points per frame per frame
    eng::Vec2 at(float t) const { return p + v * t + a * (0.5f * t * t); }
};

struct Sample {
    long long frame = 0;
    eng::Vec2 p;
};

// Fits the sightings (oldest first, at least one), taking `now` as t = 0: a straight line
// sideways; upwards a parabola once there are enough sightings to tell gravity, before that a
// straight line bent by `gravity` (points per frame per frame, negative). One sighting: standing
// still.
Motion fitMotion(std::span<const Sample> samples, long long now, float gravity);

// --- Swipe geometry ---

inline constexpr float kMaxStep = 70.f;     // points per frame a swipe moves at most
inline constexpr float kMinStep = 6.f;      // a move of more than sqrt(24) points cuts
inline constexpr float kLeadIn = 40.f;      // the finger goes down this far before the first fruit
inline constexpr int kComboFrames = 11;     // cuts within this many frames share a combo window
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
// Score a combo of n fruit adds: 5, 10 or 20 for 3-4, 5-6, 7 or more; 0 below 3.
int comboBonus(int n);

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
Plan planSwipe(std::span<const Thing> things, const eng::Rect& visible, int start,
               int blockedUntil = 0);
// The last frame (1 to kLookAhead) at which the object is within reach, or 0 when never.
int lastInReach(const Thing& thing, const eng::Rect& visible);

// --- The player ---

class AutoPlayer {
public:
    // What the finger does at the next frame, given the sighting at the end of the last one.
    std::vector<FingerAction> step(const Sight& sight);
    // The finger is down (a swipe is running).
    bool fingerDown() const { return m_next > 0; }
    // Lifts the finger if it is down (autoplay switched off); nothing otherwise.
    std::vector<FingerAction> release();

    // Figures of the run, for the log.
    int swipes() const { return m_swipes; }
    int abandoned() const { return m_abandoned; }
    int expectedCuts() const { return m_expectedCuts; }

private:
    struct Track {
        int kind = 0;
        std::vector<Sample> samples;  // the last few sightings, oldest first
    };
    // Follows the objects of this sighting; returns them as the planner sees them.
    std::vector<Thing> look(const Sight& sight);
    std::vector<FingerAction> decide(const Sight& sight, const std::vector<Thing>& things);

    std::unordered_map<const void*, Track> m_tracks;
    std::vector<const void*> m_order;  // the tracks of the last sighting, in its order
    float m_gravity = -0.125f;         // points per frame per frame, as last seen on a long track
    int m_pendingRemovals = 0;         // objects that vanished and may still block the next scans

    Plan m_plan;                // the running swipe
    long long m_planFrame = 0;  // the sighting frame the plan's frame offsets count from
    size_t m_next = 0;          // index of the next point of m_plan to send; 0 when idle

    int m_swipes = 0;
    int m_abandoned = 0;
    int m_expectedCuts = 0;
};

// What the running game shows, for the player: the objects of the play field, the visible area,
// and whether a game is on.
Sight lookAtPlayField();

}  // namespace autoplay

// Adds `autoplay on|off` to the runner's language: while on, before every frame it looks at the
// play field and injects the finger events for that frame through the host.
void registerAutoplayCommand(ScriptRunner& runner);

}  // namespace pelmora
