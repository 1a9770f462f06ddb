// WebPlatform: the window-and-input side of the platform glue in a browser page.
//
// Draws with WebGL into the page's canvas (the element "#canvas"), which the page lays over the
// whole viewport. Window points are the canvas's CSS pixels; the drawing buffer has
// devicePixelRatio pixels per point, at most 2 (a phone's sharp screen without the cost of its
// third pixel per point). Sizes are looked at every poll, so a turned phone or a resized window
// is followed from the next frame.
//
// Input: every touch-screen finger (ids from 1 up, each kept while its finger is down) and the
// mouse as finger 0; Escape on the page is the back key (Back), as in a window. The page's
// default handling of touches (scrolling, pinch zoom, the mouse events browsers make up from
// touches) is turned off on the canvas. The browser paces the frames: waitForNextFrame() returns
// at once.
//
// Away from the page: Hidden while the page is hidden or while the page asks for the phone to be
// turned sideways (its Module.pelmoraAsksToTurn(), looked at every poll: a phone held upright
// shows a hint over the canvas, and nothing of the game should run unseen beneath it); Shown
// once neither holds. One Hidden and one Shown per change, whichever of the two causes it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/platform.h"

namespace eng {

class WebGlRenderDevice;

class WebPlatform : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;

    // Makes the WebGL context on the canvas and starts listening; the window size in the config
    // is not used (the page decides). False, with a log line, when the browser gives no WebGL.
    bool open(const WindowConfig& config) override;
    void close() override;
    void pollEvents(std::vector<PlatformEvent>& out) override;
    Size getWindowSize() const override { return m_size; }
    RenderDevice* getRenderDevice() override;
    bool isHeadless() const override { return false; }
    double getTime() const override;
    void waitForNextFrame(double) override {}

    // Called right after the page was hidden or shown, with the Hidden or Shown event queued
    // when that changed being away: a hidden page gets no more frame callbacks, so the host runs
    // a frame here to deliver it.
    void setVisibilityHook(std::function<void()> hook) { m_visibilityHook = std::move(hook); }

    // Called by the page's event handlers; public for them only.
    void pushFinger(PlatformEvent::Type type, long identifier, float x, float y);
    void pushMouse(PlatformEvent::Type type, float x, float y);
    void pushVisibility(bool hidden);
    void pushBack();

private:
    // Reads the canvas's CSS size and the pixel ratio; resizes the drawing buffer on a change.
    void followCanvasSize();
    // Starts (true) or stops hearing the page's touch, mouse and visibility events.
    void listen(bool on);
    int fingerFor(long identifier, bool create);
    // Queues Hidden or Shown when being away from the page (hidden, or turned upright) changed.
    void followAway();

    std::unique_ptr<WebGlRenderDevice> m_device;
    int m_context = 0;                        // the WebGL context handle; 0 when none
    Size m_size;                              // CSS pixels of the canvas
    float m_offsetX = 0.f, m_offsetY = 0.f;   // the canvas's top left in the viewport
    int m_pixelWidth = 0, m_pixelHeight = 0;  // of the drawing buffer
    bool m_mouseDown = false;
    bool m_hidden = false;                // the page is hidden (another tab, the phone locked)
    bool m_upright = false;               // the page asks for the phone to be turned; every poll
    bool m_away = false;                  // m_hidden or m_upright, as last told in Hidden/Shown
    std::vector<long> m_fingers;          // touch identifier per finger id - 1; -1 when free
    std::vector<PlatformEvent> m_events;  // since the last poll
    std::function<void()> m_visibilityHook;
};

}  // namespace eng
