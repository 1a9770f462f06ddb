// libFuzzer: the property-list reader, as sprite sheets, the preload list and particle
// definitions reach it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/services/file_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::ValueMap map = eng::FileUtils::getValueMapFromString(xml, "fuzz.plist");
    eng::ValueVector vector = eng::FileUtils::getValueVectorFromString(xml, "fuzz.plist");
    // Read every value back the way the game does: conversions must stay defined.
    long sum = 0;
    for (const auto& [key, value] : map) sum += value.asInt() + long(value.asFloat() > 0.f);
    for (const eng::Value& value : vector) sum += value.asInt() + value.asString().size();
    return sum == -1 ? 1 : 0;
}
