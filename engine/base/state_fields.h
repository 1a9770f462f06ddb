// StateFields: the extra fields of the headless automation's state dump (`dump`).
//
// The dump writes its own fields (frame, time, scene, nodes, globals, design, visible, store)
// and then one field per provider registered here, in the order of registration. A subsystem
// that has state worth checking from a scenario registers a provider once (for example when its
// single instance is made) and never touches the dumper. A provider writes exactly one JSON
// value (a number, a string, an object...) with the writer it is given; the dumper writes the
// key. Names are part of the automation contract: once published, a field is never renamed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/fwd.h>

namespace eng {

// The writer every dump uses: rapidjson::Writer<rapidjson::StringBuffer> with default flags.
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<char>,
                                     rapidjson::UTF8<char>, rapidjson::CrtAllocator, 0>;

class StateFields {
public:
    using Provider = std::function<void(JsonWriter& writer)>;

    // Adds the field `name`, or replaces the provider of a field already registered under it
    // (it keeps its place). Main thread only.
    static void add(const std::string& name, Provider provider);
    static void remove(const std::string& name);
    static bool has(const std::string& name);
    // Every registered field, in the order of registration.
    static const std::vector<std::pair<std::string, Provider>>& all();
    // Forgets every field (tests).
    static void clear();
};

}  // namespace eng
