// Platform: the window-and-input side of the platform glue (SDL window, or headless).
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/platform/multisampling.h"

namespace eng {

class RenderDevice;

// Positions are window points, origin top left. The mouse is finger 0; touch-screen fingers
// get small ids from 1 up, each kept while the finger is down.
struct PlatformEvent {
    // ToggleStats: the debug key (F3) that shows or hides the frame-time readout. Back: the
    // back key (Escape), which closes the topmost popup. ToggleFullscreen: F11.
    enum class Type {
        Quit,
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        Hidden,
        Shown,
        ToggleStats,
        Back,
        ToggleFullscreen
    };
    Type type = Type::Quit;
    int finger = 0;
    float x = 0.f;
    float y = 0.f;
};

struct WindowConfig {
    std::string title = "Pelmora";
    int width = 640;   // points
    int height = 360;  // points
    bool fullscreen = false;
    Multisampling multisampling = Multisampling::Auto;  // of an OpenGL window
};

class Platform {
public:
    virtual ~Platform() = default;
    // Opens the window (or the offscreen target); false with a log line when it cannot.
    virtual bool open(const WindowConfig& config) = 0;
    virtual void close() = 0;
    // Appends everything that happened since the last poll.
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    virtual Size getWindowSize() const = 0;  // points
    virtual RenderDevice* getRenderDevice() = 0;
    virtual bool isHeadless() const = 0;
    // Monotonic seconds.
    virtual double getTime() const = 0;
    // Waits for the next frame on a real display (vsync or sleep); headless returns at once.
    virtual void waitForNextFrame(double frameInterval) = 0;
    // Full screen (on the desktop's resolution) or back to the window; false, with a log line,
    // when the window system refuses. A platform without a window only remembers the state.
    virtual bool setFullscreen(bool fullscreen) {
        m_fullscreen = fullscreen;
        return true;
    }
    virtual bool isFullscreen() const { return m_fullscreen; }
    // Shows the image resource `resource` (a name under the resource root) as the window's icon
    // in the task bar and the title bar. False, with a log line, when it cannot be read or the
    // window system takes none; the window keeps going with the system's own icon. A platform
    // without a window has no icon to show and says true.
    virtual bool setWindowIcon(const std::string& resource) {
        (void)resource;
        return true;
    }

protected:
    bool m_fullscreen = false;  // what setFullscreen() last made true, or the opening state
};

}  // namespace eng
