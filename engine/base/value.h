// A dynamically typed value: what a property list or a JSON-like definition holds.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Vector, Map };

    Value() = default;
    Value(bool v) : m_data(v) {}
    Value(int v) : m_data(v) {}
    Value(double v) : m_data(v) {}
    Value(float v) : m_data(static_cast<double>(v)) {}
    Value(const char* v) : m_data(std::string(v)) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(ValueVector v) : m_data(std::move(v)) {}
    Value(ValueMap v) : m_data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(m_data.index()); }
    // Same type and same content, containers compared element by element.
    bool operator==(const Value& other) const { return m_data == other.m_data; }
    bool isNull() const { return getType() == Type::Null; }

    // Numbers convert among themselves and from numeric strings; anything else reads as 0/false.
    // A number that does not fit the result (NaN, infinity, 3e9 as an int, 1e300 as a float)
    // reads as 0: such conversions are undefined in C++, and data files can hold anything.
    bool asBool() const;
    int asInt() const;
    double asDouble() const;
    float asFloat() const;
    // Numbers and booleans are written out; containers read as "".
    std::string asString() const;
    // Empty containers for values of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

private:
    std::variant<std::monostate, bool, int, double, std::string, ValueVector, ValueMap> m_data;
};

// Lookup helpers for definitions: the key's value, or `fallback` when the key is absent.
float valueFloat(const ValueMap& map, const std::string& key, float fallback = 0.f);
int valueInt(const ValueMap& map, const std::string& key, int fallback = 0);
// Checked lookups for numbers from data files: the key's value when it is a finite number within
// [low, high] (integers: whole values are not required, the fraction is dropped); otherwise
// `fallback`, and a warning naming `source` (the file) and the key when the key is present.
// `log` false: the map was checked (and its problems logged) before.
float valueFloatInRange(const ValueMap& map, const std::string& key, float fallback, float low,
                        float high, const std::string& source, bool log = true);
int valueIntInRange(const ValueMap& map, const std::string& key, int fallback, int low, int high,
                    const std::string& source, bool log = true);
std::string valueString(const ValueMap& map, const std::string& key,
                        const std::string& fallback = "");

}  // namespace eng
