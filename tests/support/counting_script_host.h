// A script host that runs nothing: it counts the frames and input events a script asks for and
// answers every other request as an empty game would. For tests and fuzzers of the script
// language that need no real game behind it.
#pragma once

#include <string>

#include "automation/script_host.h"

namespace test_support {

class CountingScriptHost : public pelmora::ScriptHost {
public:
    int frames = 0;  // runFrame() calls
    int events = 0;  // injectEvent() calls

    void runFrame() override { ++frames; }
    void injectEvent(const eng::PlatformEvent&) override { ++events; }
    eng::Vec2 designToWindow(const eng::Vec2& p) const override { return p; }
    bool isEnding() const override { return false; }
    void post(const std::string&) override {}
    void settle() override {}
    bool writeScreenshot(const std::string&) override { return true; }
    std::string stateJson() override { return "{}"; }
    std::string treeJson() override { return "{}"; }
};

}  // namespace test_support
