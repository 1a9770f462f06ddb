// libFuzzer: the scenario parser. Any bytes give either commands whose arguments passed their
// checks, or errors with no raw control byte in them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "automation/autoplay/auto_player.h"
#include "automation/scene_commands.h"
#include "automation/script_runner.h"
#include "tests/support/counting_script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    test_support::CountingScriptHost host;
    std::ostringstream out;
    pelmora::ScriptRunner runner(host, out);
    // The whole language of the executable: the commands other parts add check their own
    // arguments.
    pelmora::registerAutoplayCommand(runner);
    pelmora::SceneCommands::install(runner);
    runner.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    for (const std::string& error : runner.errors()) {
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7f) std::abort();
        }
    }
    return 0;
}
