// Motion fitting for the autoplayer: where a picture will be, from where it has been seen.
//
// It knows nothing the screen does not show: no speeds, no random draws. It fits each object's
// motion to its last few sightings: a straight line sideways, and upwards the fall of gravity.
#pragma once

#include <span>

#include "engine/base/geometry.h"

namespace pelmora::autoplay {

// The fall it believes, in points per frame per frame: no faster than kMinGravity, no slower
// than kMaxGravity.
inline constexpr double kMinGravity = -0.6;
inline constexpr double kMaxGravity = -0.03;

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
// still. `ownFall`, when given, is set to whether the fit found the object's own fall: such a fit
// does not depend on `gravity` at all.
Motion fitMotion(std::span<const Sample> samples, long long now, float gravity,
                 bool* ownFall = nullptr);

}  // namespace pelmora::autoplay
