// TreeDump: a node tree as one line of JSON, for the headless `tree`.
//
// Each node is {"class", "tag", "name", "position": {x, y}, "z", "visible", "children": [...]}:
// class is the demangled dynamic class with its namespace kept ("eng::Sprite", "CGameMain"),
// so engine classes read "eng::..." and game classes read bare; z is the local z-order; the
// children come in draw order. Null when there is no running scene.
#pragma once

#include <string>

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
};

}  // namespace pelmora
