#include "engine/base/value.h"

#include <cstdlib>

namespace eng {

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(m_data);
        case Type::Int: return std::get<int>(m_data) != 0;
        case Type::Double: return std::get<double>(m_data) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            return s == "true" || s == "YES" || s == "yes" || std::atof(s.c_str()) != 0.0;
        }
        default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(m_data) ? 1 : 0;
        case Type::Int: return std::get<int>(m_data);
        case Type::Double: return static_cast<int>(std::get<double>(m_data));
        case Type::String: return std::atoi(std::get<std::string>(m_data).c_str());
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(m_data) ? 1.0 : 0.0;
        case Type::Int: return std::get<int>(m_data);
        case Type::Double: return std::get<double>(m_data);
        case Type::String: return std::atof(std::get<std::string>(m_data).c_str());
        default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(m_data) ? "true" : "false";
        case Type::Int: return std::to_string(std::get<int>(m_data));
        case Type::Double: return std::to_string(std::get<double>(m_data));
        case Type::String: return std::get<std::string>(m_data);
        default: return "";
    }
}

const ValueVector& Value::asValueVector() const {
    if (auto* v = std::get_if<ValueVector>(&m_data)) return *v;
    return kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    if (auto* v = std::get_if<ValueMap>(&m_data)) return *v;
    return kEmptyMap;
}
ValueVector& Value::asValueVector() {
    if (getType() != Type::Vector) m_data = ValueVector{};
    return std::get<ValueVector>(m_data);
}
ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) m_data = ValueMap{};
    return std::get<ValueMap>(m_data);
}

float valueFloat(const ValueMap& map, const std::string& key, float fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asFloat();
}
int valueInt(const ValueMap& map, const std::string& key, int fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asInt();
}
std::string valueString(const ValueMap& map, const std::string& key, const std::string& fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asString();
}

}  // namespace eng
