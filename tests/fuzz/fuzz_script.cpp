// libFuzzer: the scenario parser. Any bytes give either commands whose arguments passed their
// checks, or errors with no raw control byte in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "main/script_host.h"
#include "main/script_runner.h"

namespace {

class NullHost : public pelmora::ScriptHost {
public:
    void runFrame() override {}
    void injectEvent(const eng::PlatformEvent&) override {}
    eng::Vec2 designToWindow(const eng::Vec2& p) const override { return p; }
    bool isEnding() const override { return false; }
    void post(const std::string&) override {}
    void settle() override {}
    bool writeScreenshot(const std::string&) override { return true; }
    std::string stateJson() override { return "{}"; }
    std::string treeJson() override { return "{}"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NullHost host;
    std::ostringstream out;
    pelmora::ScriptRunner runner(host, out);
    runner.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    for (const std::string& error : runner.errors()) {
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7f) std::abort();
        }
    }
    return 0;
}
