// AutoPlayer: a player for headless runs (`autoplay on|off` in a scenario). It sees what a player
// sees, the pictures on screen (where each object is, how big it is, fruit or bomb) and whether
// the game is running, and plays through the same input path as a finger: one finger that goes
// down, swipes and lifts.
//
// How it plays. It follows each picture from frame to frame and fits its motion to the last few
// sightings (motion_fit.h). Everything it sees and plans counts in frames, whatever they last:
// the game moves an object at most one step per frame, so in a window a slower frame rate shows
// as faster motion per frame, which the fit measures like any other. While the finger is up it
// weighs, every frame, the best swipe it could start now against the best ones it could start a
// little later (swipe_planner.h): waiting lets a wave rise and gather near the top of its arc,
// where fruit is slow and close together and one stroke cuts several inside the combo window;
// waiting too long lets fruit fall out of reach. A swipe whose path a newly seen bomb would cross
// is abandoned at once (the finger lifts).
//
// What it knows of the rules it reads from the game: which kinds are bombs, what a combo pays and
// how long its window stays open, and where the buttons are (from the running scene's nodes).
//
// Deterministic: no randomness of its own; the same game gives the same swipes.
//
// Index: what it sees and does / the player / the script command.
#pragma once

#include <vector>

#include "automation/autoplay/motion_fit.h"
#include "automation/autoplay/swipe_planner.h"
#include "engine/base/geometry.h"
#include "engine/platform/platform.h"

namespace pelmora {

class ScriptRunner;

namespace autoplay {

// --- What it sees and does ---

struct SeenObject {
    const void* id = nullptr;  // the picture itself: lets the eye follow it from frame to frame
    int kind = 0;              // the object's kind (play/ObjectKind.h)
    eng::Vec2 position;        // centre of the picture, design points
    eng::Size size;            // the picture as drawn, unrotated (scaled), design points
};

struct Sight {
    long long frame = 0;              // frames run so far: the sighting shows the end of that frame
    float frameTime = 1.f / 60.f;     // game seconds that frame lasted (in a window: wall time)
    bool playing = false;             // a game is on: not paused, not over
    eng::Rect visible;                // the visible area, design points
    std::vector<SeenObject> objects;  // every object on screen, in the order it was thrown
    std::vector<eng::Rect> buttons;   // every button shown over the play field, design points
};

struct FingerAction {
    enum class Type { Down, Move, Up };
    Type type = Type::Move;
    eng::Vec2 at;  // design points
};

// The platform event of finger 0 that `action` is, at `windowPoint` (window points, origin top
// left: `action.at` converted).
eng::PlatformEvent fingerEvent(const FingerAction& action, eng::Vec2 windowPoint);

// --- The player ---

class AutoPlayer {
public:
    // What the finger does at the next frame, given the sighting at the end of the last one.
    std::vector<FingerAction> step(const Sight& sight);
    // A swipe may be planned on this sighting, so the buttons on screen matter: the finger is up
    // and a fruit is on screen. The buttons are costly to find; without this they may be left out.
    bool mayPlan(const Sight& sight) const;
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
        const void* id = nullptr;
        int kind = 0;
        std::vector<Sample> samples;  // the last few sightings, oldest first
        Motion fit;                   // the motion fitted at the latest sighting
        float fitGravity = 0.f;       // the fall that fit assumed
        bool fitOwnFall = false;      // that fit found the object's own fall: it assumed none
        bool seenAgain = false;       // met in the sighting being looked at
    };
    // Follows the objects of this sighting; returns them as the planner sees them.
    std::vector<Thing> look(const Sight& sight);
    std::vector<FingerAction> decide(const Sight& sight, const std::vector<Thing>& things);

    std::vector<Track> m_tracks;      // the tracks of the last sighting, in its order
    std::vector<Track> m_nextTracks;  // kept to reuse its storage
    std::vector<int> m_lastInReach;   // per thing of the sighting being decided on
    // The fall believed before any long track has been seen: a step every second frame.
    static constexpr float kFirstGravity = -0.125f;
    // A break in play (a pause, the end screen, the next game) ends what was learned of the
    // game in play: the fall it saw and the objects it followed. Kept across games, the fall
    // of the last game would make a game play differently after another than in a fresh
    // process, and the autoplayer would be no steady yardstick of a level.
    void forget();

    float m_gravity = kFirstGravity;  // points per frame per frame, as last seen on a long track
    // How long frames last, smoothed over the last dozen or so: everything it plans counts in
    // frames, and the combo window, which the game counts in seconds, holds fewer of them at a
    // lower frame rate. Headless every frame is 1/60 s and this never changes.
    float m_frameTime = 1.f / 60.f;
    void followFrameTime(float frameTime);
    int m_pendingRemovals = 0;  // objects that vanished and may still block the next scans

    SwipePlanner m_planner;  // weighs the swipes on each sighting
    Plan m_now;              // the best swipe that could start now, while later ones are weighed
    size_t m_lastBetterWait = size_t(-1);  // the wait (index) that beat swiping at the last
                                           // sighting that weighed waits; none: out of range
    Plan m_plan;                           // the running swipe
    long long m_planFrame = 0;             // the sighting frame the plan's frame offsets count from
    size_t m_next = 0;                     // index of the next point of m_plan to send; 0 when idle

    int m_swipes = 0;
    int m_abandoned = 0;
    int m_expectedCuts = 0;
};

// What the running game shows, for the player: the objects of the play field, the visible area,
// and whether a game is on.
// Without the buttons: buttonsOverPlayField() finds those.
Sight lookAtPlayField();
// Every button shown over the play field, design points; none when no game is on.
std::vector<eng::Rect> buttonsOverPlayField();

}  // namespace autoplay

// Adds `autoplay on|off` to the runner's language: while on, before every frame it looks at the
// play field and injects the finger events for that frame through the host.
void registerAutoplayCommand(ScriptRunner& runner);

}  // namespace pelmora
