// SdlPlatform: an SDL window with an SdlRenderDevice on it, and SDL's input.
//
// Input: the left mouse button is finger 0 (down, moves while held, up); touch-screen fingers
// get small ids from 1 up, each kept while its finger is down (SDL's own mouse events made from
// touches are ignored, so a touch is never seen twice). Minimised, hidden or sent to the
// background -> Hidden (fingers still down are cancelled); restored, shown or back -> Shown.
// F3 -> ToggleStats, Escape -> Back, F11 -> ToggleFullscreen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/platform/frame_pacer.h"
#include "engine/platform/platform.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class SdlRenderDevice;

class SdlPlatform : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;

    // Initialises SDL video, opens the window (resizable, high-DPI aware, fullscreen on
    // request) and its renderer. False, with SDL's reason in the log, when that fails.
    bool open(const WindowConfig& config) override;
    void close() override;
    void pollEvents(std::vector<PlatformEvent>& out) override;
    Size getWindowSize() const override;
    RenderDevice* getRenderDevice() override;
    bool isHeadless() const override { return false; }
    double getTime() const override;
    // With a vsync seen to hold the present has already waited; otherwise sleeps out the rest
    // of the frame, never running faster than the display refreshes (FramePacer).
    void waitForNextFrame(double frameInterval) override;
    bool setFullscreen(bool fullscreen) override;
    // Decoded from the resource through the guarded read; call after the window is open and the
    // resource root is set.
    bool setWindowIcon(const std::string& resource) override;

    SDL_Window* getWindow() const { return m_window; }
    SdlRenderDevice* getSdlRenderDevice() const { return m_device.get(); }

private:
    void translate(const SDL_Event& event, std::vector<PlatformEvent>& out);
    void setHidden(bool hidden, std::vector<PlatformEvent>& out);
    int fingerFor(int64_t sdlFinger);
    // Opens the window with `flags` and `multisamples` (0: none) and its renderer; false, with
    // nothing left open, when either cannot be had.
    bool openWindow(const WindowConfig& config, uint32_t flags, int multisamples);
    // Starts the pacer over for the device and the display the window is on now.
    void resetPacer();
    // Seconds per refresh of the window's display; 1/60 when SDL does not know.
    double displayInterval() const;

    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlRenderDevice> m_device;
    bool m_videoInitialised = false;
    bool m_glLibraryLoaded = false;  // SDL_GL_LoadLibrary held from open() to close()
    bool m_mouseDown = false;
    bool m_hidden = false;
    std::map<int64_t, int> m_fingers;  // SDL finger id -> our id (1 up) while down
    FramePacer m_pacer;
    uint64_t m_presentsSeen = 0;  // the device's present count at the last frame's end
};

}  // namespace eng
