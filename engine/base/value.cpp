/*
 * Converts the content of a Value to the type a caller asks for, and looks up typed entries in a
 * ValueMap. The const conversions leave the value alone and answer zero, false, an empty string or
 * a shared empty container when nothing fits. The non-const container accessors instead turn the
 * value into the container asked for. The range-checked lookups share checkedNumber, which tells a
 * bad entry from a genuine zero, so that their fallback can take its place.
 */
#include "engine/base/value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/base/log.h"

namespace eng {

namespace {
// The const container accessors return references to these, so a mismatch never hands out a
// reference to a temporary.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

// A double converted to int only when it fits: casting NaN or 3e9 to int is undefined.
bool toInt(double d, int* out) {
    // The upper bound is INT_MAX + 1, exclusive, because the cast drops the fraction: 2147483647.5
    // still fits, 2147483648.0 does not.
    if (!std::isfinite(d) || d < double(INT_MIN) || d >= double(INT_MAX) + 1.0) return false;
    *out = static_cast<int>(d);
    return true;
}

bool parseDouble(const std::string& s, double* out) {
    // strtod sets errno on a range error but never clears it, so an ERANGE left by an earlier call
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // Text with no leading number leaves end at the start. Trailing text is accepted, so "12px"
    // gives 12, while "1e999", "inf" and "nan" are refused.
    if (end == s.c_str() || errno == ERANGE || !std::isfinite(d)) return false;
    *out = d;
    return true;
}
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data);
        case Type::Int:
            return std::get<int>(m_data) != 0;
        case Type::Double:
            return std::get<double>(m_data) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(m_data);
            // The words are case-sensitive; other text counts by its leading number, so "0.5" is
            // true but "True" and "no" are false.
            return s == "true" || s == "YES" || s == "yes" || std::atof(s.c_str()) != 0.0;
        }
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? 1 : 0;
        case Type::Int:
            return std::get<int>(m_data);
        case Type::Double: {
            int n = 0;
            return toInt(std::get<double>(m_data), &n) ? n : 0;
        }
        case Type::String: {
            double d = 0.0;
            int n = 0;
            // Going through double lets "3.7" read as 3 and "3e9" as 0.
            return parseDouble(std::get<std::string>(m_data), &d) && toInt(d, &n) ? n : 0;
        }
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? 1.0 : 0.0;
        case Type::Int:
            return std::get<int>(m_data);
        case Type::Double:
            return std::get<double>(m_data);
        case Type::String: {
            double d = 0.0;
            return parseDouble(std::get<std::string>(m_data), &d) ? d : 0.0;
        }
        default:
            return 0.0;
    }
}

float Value::asFloat() const {
    const double d = asDouble();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return 0.f;
    return static_cast<float>(d);
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<bool>(m_data) ? "true" : "false";
        case Type::Int:
            return std::to_string(std::get<int>(m_data));
        case Type::Double:
            // std::to_string writes six decimals: 0.5 becomes "0.500000" and 1e-7 becomes
            // "0.000000", so small values do not survive a round trip.
            return std::to_string(std::get<double>(m_data));
        case Type::String:
            return std::get<std::string>(m_data);
        default:
            return "";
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
    // Any other content is discarded here, which lets a null value be filled in place. Overload
    // resolution picks this version for every non-const Value, even when the caller only reads.
    if (getType() != Type::Vector) m_data = ValueVector{};
    return std::get<ValueVector>(m_data);
}
ValueMap& Value::asValueMap() {
    if (getType() != Type::Map) m_data = ValueMap{};
    return std::get<ValueMap>(m_data);
}

float valueFloat(const ValueMap& map, const std::string& key, float fallback) {
    auto it = map.find(key);
    // The fallback covers an absent key only: a present "abc" reads as 0, whatever the fallback.
    return it == map.end() ? fallback : it->second.asFloat();
}
int valueInt(const ValueMap& map, const std::string& key, int fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asInt();
}

namespace {
// The key's value as a finite double within [low, high]; false (and the log line) otherwise.
bool checkedNumber(const ValueMap& map, const std::string& key, double low, double high,
                   const std::string& source, bool log, double* out) {
    auto it = map.find(key);
    // An absent key is normal, so it returns before any warning.
    if (it == map.end()) return false;
    const Value& v = it->second;
    double d = 0.0;
    bool number = false;
    switch (v.getType()) {
        case Value::Type::Int:
        case Value::Type::Double:
        case Value::Type::Bool:
            d = v.asDouble();
            number = std::isfinite(d);
            break;
        case Value::Type::String:
            // Parsed directly because asDouble() would turn "abc" into 0, which could then pass
            // the range check.
            number = parseDouble(v.asString(), &d);
            break;
        default:
            break;
    }
    if (!number) {
        if (log)
            ENG_WARN("%s: key %s is not a finite number; its default is used",
                     printable(source).c_str(), printable(key).c_str());
        return false;
    }
    // Both bounds are inclusive, and d is known to be finite here.
    if (d < low || d > high) {
        if (log)
            ENG_WARN("%s: key %s = %g is outside %g .. %g; its default is used",
                     printable(source).c_str(), printable(key).c_str(), d, low, high);
        return false;
    }
    *out = d;
    return true;
}
}  // namespace

float valueFloatInRange(const ValueMap& map, const std::string& key, float fallback, float low,
                        float high, const std::string& source, bool log) {
    double d = 0.0;
    return checkedNumber(map, key, low, high, source, log, &d) ? static_cast<float>(d) : fallback;
}

int valueIntInRange(const ValueMap& map, const std::string& key, int fallback, int low, int high,
                    const std::string& source, bool log) {
    double d = 0.0;
    // The range is tested before the fraction is dropped: with high 10, 9.9 gives 9 but 10.5 gives
    // the fallback.
    if (!checkedNumber(map, key, low, high, source, log, &d)) return fallback;
    return static_cast<int>(d);  // within [low, high], so within int
}
std::string valueString(const ValueMap& map, const std::string& key, const std::string& fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second.asString();
}

}  // namespace eng
