/*
 * Keeps the providers in a vector searched by name, which preserves registration order where a map
 * would sort them.
 */
#include "engine/base/state_fields.h"

#include <algorithm>

namespace eng {

namespace {
std::vector<std::pair<std::string, StateFields::Provider>>& fields() {
    // Built on first use, so a static constructor in another source file can register before this
    // file's own statics are ready.
    static std::vector<std::pair<std::string, StateFields::Provider>> s_fields;
    return s_fields;
}

auto findField(const std::string& name) {
    return std::find_if(fields().begin(), fields().end(),
                        [&](const auto& field) { return field.first == name; });
}
}  // namespace

void StateFields::add(const std::string& name, Provider provider) {
    auto it = findField(name);
    if (it != fields().end()) {
        it->second = std::move(provider);
        return;
    }
    fields().emplace_back(name, std::move(provider));
}

void StateFields::remove(const std::string& name) {
    auto it = findField(name);
    if (it != fields().end()) fields().erase(it);
}

bool StateFields::has(const std::string& name) {
    return findField(name) != fields().end();
}

const std::vector<std::pair<std::string, StateFields::Provider>>& StateFields::all() {
    // This is the live list: adding or removing fields while iterating over it can invalidate the
    // iterators.
    return fields();
}

void StateFields::clear() {
    fields().clear();
}

}  // namespace eng
