// TreeDump: a node tree as one line of JSON, for the headless `tree`.
//
// Each node is {"class", "tag", "name", "position": {x, y}, "z", "visible", "image",
// "box": {x, y, w, h}, "children": [...]}: class is the demangled dynamic class with its
// namespace kept ("eng::Sprite", "CGameMain"), so engine classes read "eng::..." and game classes
// read bare; z is the local z-order; image is the resource name of the node's picture (a
// sprite's file or frame, a menu item's or button's normal image, an atlas label's character
// map) or null; box is the node's content rectangle through its own and every ancestor's
// transform, as the axis-aligned bounds it is drawn in, in design points with the origin at the
// lower left (for a menu item or button that is its touch area; its images are its children);
// the children come in draw order. Null when there is no running scene.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/base/state_fields.h"

namespace eng {
class Node;
}

namespace pelmora {

class TreeDump {
public:
    // The running scene's tree.
    static std::string write();
    // The tree under `node` (null: "null").
    static std::string write(eng::Node* node);
    static void writeNode(eng::JsonWriter& writer, eng::Node* node);
    // The resource name a node is drawn from, as "image" gives it; empty for none.
    static std::string imageOf(const eng::Node& node);

private:
    // `parentToWorld` maps the parent's space to design points.
    static void writeSubtree(eng::JsonWriter& writer, eng::Node* node,
                             const eng::AffineTransform& parentToWorld);
};

}  // namespace pelmora
