// HeadlessHost: a scenario's hold on the running game. Frames are exactly 1/60 s of game time on
// the headless platform's simulated clock; finger events are injected into that platform, so
// they reach the game through the director's usual input path at the next frame. Each frame
// first waits for the image decodes started before it, so their completions run in it: a
// script reaches the same frames on any machine. HTTP stays on wall time.
#pragma once

#include "automation/script_host.h"

namespace eng {
class HeadlessPlatform;
}

namespace pelmora {

class HeadlessHost : public ScriptHost {
public:
    static constexpr float kFrameTime = 1.f / 60.f;

    explicit HeadlessHost(eng::HeadlessPlatform& platform) : m_platform(platform) {}

    // From now on SIGINT and SIGTERM end the run cleanly: the script stops before its next
    // frame and the game shuts down as at the end of a script (so a sanitizer's leak check still
    // runs). A long headless run (a soak) is stopped this way.
    static void stopOnSignals();
    // The signal that stopped the run, or 0.
    static int stopSignal();

    void runFrame() override;
    void injectEvent(const eng::PlatformEvent& event) override;
    eng::Vec2 designToWindow(const eng::Vec2& designPoint) const override;
    bool isEnding() const override;
    void post(const std::string& name) override;
    void settle() override;
    bool writeScreenshot(const std::string& path) override;
    std::string stateJson() override;
    std::string treeJson() override;

private:
    eng::HeadlessPlatform& m_platform;
};

}  // namespace pelmora
