// Class names of scene-graph nodes for the automation dumps.
#pragma once

#include <string>
#include <typeinfo>

namespace eng {
class Node;
}

namespace pelmora {

// The demangled name of a dynamic type: "eng::Sprite", "CGameMain".
std::string demangledClassName(const std::type_info& type);
// The demangled name of the node's dynamic class.
std::string nodeClassName(const eng::Node& node);
// Game classes are every class outside the engine's namespace.
bool isGameClassName(const std::string& name);

}  // namespace pelmora
