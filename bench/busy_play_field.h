// BusyPlayField: the scene of a busy moment of play, built from engine nodes and the game's own
// pictures, for the drawing benchmark.
//
// Layered as the play scene is: the effects layer (background, juice stains, fruit halves, three
// juice sprays) at z 2, lives at z 3, score at z 4, the fruit layer (a dozen spinning fruit,
// scaled 1.5) at z 6 and the blade at z 10, whose five-point trail is the blade's own custom
// command of coloured triangles (CPlayer::drawLine), built afresh every frame.
//
// Needs a director with a platform that draws (textures are made on its device) and the resource
// root set to the generated resources.
#pragma once

#include <array>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace eng {
class Scene;
}

namespace bench {

// The blade's five-point trail, queued the way the blade queues it.
class TrailNode : public eng::Node {
public:
    static TrailNode* create();
    std::array<eng::Vec2, 5> points{};
    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform,
              uint8_t opacity) override;
};

struct BusyPlayField {
    eng::RefPtr<eng::Scene> scene;
    int spriteCount = 0;    // textured sprites in the tree
    int particleCount = 0;  // particles alive in the three sprays
};

// Builds the field; the sprays are run forward so that they are full of droplets, then stand
// still (nothing runs the scheduler during the benchmark).
BusyPlayField buildBusyPlayField();

}  // namespace bench
