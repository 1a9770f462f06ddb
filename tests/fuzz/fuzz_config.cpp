// libFuzzer: the config parser and the check of the time service's address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "main/command_line.h"
#include "main/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogLevel(eng::LogLevel::None);
    const std::string text(reinterpret_cast<const char*>(data), size);
    pelmora::ConfigFile config({"time_service"});
    config.parse(text, "fuzz.config");
    for (const std::string& warning : config.warnings()) {
        // Unsigned matters: where plain char is signed, bytes from 0x80 up would be negative and
        // count as control bytes.
        for (unsigned char c : warning) {
            if (c < 0x20 || c == 0x7f) std::abort();
        }
    }
    if (auto url = config.get("time_service")) pelmora::CommandLine::isServiceUrl(*url);
    // The raw input goes to the check as well, so it also meets bytes that form no time_service
    // entry.
    pelmora::CommandLine::isServiceUrl(text);
    return 0;
}
