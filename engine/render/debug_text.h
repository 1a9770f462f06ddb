// DebugText: a tiny built-in 3 x 5 pixel font for the engine's own readouts (--stats), drawn as
// plain coloured triangles, so it needs no font file and no texture. Upper-case letters, digits
// and . : / % - and blank; any other character is drawn as a blank.
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/render_device.h"

namespace eng {

class Renderer;

class DebugText {
public:
    // Design points taken by `lines` at `pixel` design points per font pixel.
    static Size measure(const std::vector<std::string>& lines, float pixel);
    // Queues `lines` on a dark panel whose top-left corner is `topLeft` (design points, y up).
    static void queue(Renderer& renderer, float globalZ, const std::vector<std::string>& lines,
                      Vec2 topLeft, float pixel, Color4B color);
};

}  // namespace eng
