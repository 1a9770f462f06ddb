// ScriptHost: what a headless scenario drives. The real one (HeadlessHost) runs the director on
// the headless platform; tests of the script language drive a recording fake.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/platform/platform.h"

namespace pelmora {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Runs one frame of exactly 1/60 s of game time; the image decodes started before it
    // complete in it, however long they take.
    virtual void runFrame() = 0;
    // Queues an input event (window points) for the next frame, as a real device would.
    virtual void injectEvent(const eng::PlatformEvent& event) = 0;
    // Design point (origin lower left) -> window point (origin top left).
    virtual eng::Vec2 designToWindow(const eng::Vec2& designPoint) const = 0;
    // True once the game has ended the main loop: the scenario stops there.
    virtual bool isEnding() const = 0;

    // Posts the named notification.
    virtual void post(const std::string& name) = 0;
    // Waits, without running frames, until no background job is in flight.
    virtual void settle() = 0;
    // Writes the last drawn frame as a PNG; false (logged) when it cannot.
    virtual bool writeScreenshot(const std::string& path) = 0;
    // One line of JSON each, without the line end.
    virtual std::string stateJson() = 0;
    virtual std::string treeJson() = 0;
};

}  // namespace pelmora
