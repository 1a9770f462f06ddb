/*
 * Turns a node's run-time type into a readable class name and tells engine classes from others by
 * the name's prefix.
 */
#include "automation/class_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/scene/node.h"

namespace pelmora {

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates with malloc, so free releases the buffer; when it fails, the raw
    // type name is returned.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string nodeClassName(const eng::Node& node) {
    return demangledClassName(typeid(node));
}

bool isGameClassName(const std::string& name) {
    return name.rfind("eng::", 0) != 0;
}

}  // namespace pelmora
