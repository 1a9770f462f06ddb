#include "engine/platform/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/webgl_render_device.h"

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
// Drawing-buffer pixels per CSS pixel at most. A phone at 3 would fill 2.25 times the pixels
// of 2 for detail nobody sees at arm's length; its GPU (and battery) does better with 2, and the
// browser scales the canvas up the rest of the way.
constexpr double kMaxPixelRatio = 2.0;

// The canvas's place in the viewport, in CSS pixels: touches and the mouse arrive in viewport
// coordinates.
EM_JS(void, pelmoraCanvasRect, (float* left, float* top), {
    var canvas = document.querySelector('#canvas');
    var rect = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0};
    HEAPF32[left >> 2] = rect.left;
    HEAPF32[top >> 2] = rect.top;
});

// The page's own word on whether it asks for the phone to be turned sideways (it shows its hint
// over the canvas then); a page that says nothing never asks.
EM_JS(int, pelmoraPageAsksToTurn, (),
      { return Module.pelmoraAsksToTurn && Module.pelmoraAsksToTurn() ? 1 : 0; });

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto* platform = static_cast<WebPlatform*>(user);
    PlatformEvent::Type kind = PlatformEvent::Type::FingerMove;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        kind = PlatformEvent::Type::FingerDown;
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND)
        kind = PlatformEvent::Type::FingerUp;
    else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
        kind = PlatformEvent::Type::FingerCancel;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        platform->pushFinger(kind, touch.identifier, static_cast<float>(touch.clientX),
                             static_cast<float>(touch.clientY));
    }
    return EM_TRUE;  // no scrolling, no zoom, no made-up mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    auto* platform = static_cast<WebPlatform*>(user);
    PlatformEvent::Type kind = PlatformEvent::Type::FingerMove;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        kind = PlatformEvent::Type::FingerDown;
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
        kind = PlatformEvent::Type::FingerUp;
    platform->pushMouse(kind, static_cast<float>(event->clientX),
                        static_cast<float>(event->clientY));
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN;  // no text selection from a drag
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    static_cast<WebPlatform*>(user)->pushVisibility(event->hidden);
    return EM_FALSE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void* user) {
    if (std::strcmp(event->key, "Escape") != 0) return EM_FALSE;      // the browser's own keys stay
    if (!event->repeat) static_cast<WebPlatform*>(user)->pushBack();  // a held key acts once
    return EM_TRUE;
}

}  // namespace

WebPlatform::WebPlatform() = default;

WebPlatform::~WebPlatform() {
    close();
}

bool WebPlatform::open(const WindowConfig&) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // as on the desktop; multisampling costs a phone dearly
    // Not kept after it is shown (a copy of every frame): readPixels reads the frame being
    // drawn, before the frame callback returns.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // Only the extensions the render device asks for: turning on every one the browser has
    // takes a good part of the start-up, for nothing the game draws with.
    attributes.enableExtensionsByDefault = EM_FALSE;
    // The canvas takes its size first, so that the context's drawing buffer is made once, at
    // that size, not made at the canvas's default size and then made again.
    followCanvasSize();
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0) {
        ENG_ERROR("web: the browser gives no WebGL context on %s (error %d)", kCanvas,
                  static_cast<int>(context));
        return false;
    }
    m_context = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    m_device = WebGlRenderDevice::create(m_pixelWidth, m_pixelHeight);
    if (!m_device) {
        close();
        return false;
    }

    listen(true);
    ENG_DEBUG("web: canvas %.0f x %.0f points, %d x %d pixels", m_size.width, m_size.height,
              m_pixelWidth, m_pixelHeight);
    return true;
}

void WebPlatform::close() {
    if (!m_context) return;
    listen(false);
    m_device.reset();
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(m_context));
    m_context = 0;
}

void WebPlatform::listen(bool on) {
    void* user = on ? this : nullptr;
    const em_touch_callback_func touch = on ? onTouch : nullptr;
    const em_mouse_callback_func mouse = on ? onMouse : nullptr;
    emscripten_set_touchstart_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchmove_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchend_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(kCanvas, user, EM_TRUE, touch);
    emscripten_set_mousedown_callback(kCanvas, user, EM_TRUE, mouse);
    // Moves and the release are heard on the whole window, so a drag that leaves the canvas
    // still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE, mouse);
    emscripten_set_visibilitychange_callback(user, EM_TRUE, on ? onVisibility : nullptr);
    // Keys go to whatever has the focus, mostly the page's body: heard on the whole window.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, user, EM_TRUE,
                                    on ? onKey : nullptr);
}

RenderDevice* WebPlatform::getRenderDevice() {
    return m_device.get();
}

double WebPlatform::getTime() const {
    return emscripten_get_now() / 1000.0;
}

void WebPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    followCanvasSize();
    // The page turns its hint on from a media query, which has no event emscripten hears; the
    // browser keeps calling frames while it shows, so a look at each poll is soon enough (and
    // comes before any of the frame's game logic).
    m_upright = pelmoraPageAsksToTurn() != 0;
    followAway();
    out.insert(out.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

void WebPlatform::followCanvasSize() {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.25, kMaxPixelRatio);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    m_size = {static_cast<float>(std::max(cssWidth, 1.0)),
              static_cast<float>(std::max(cssHeight, 1.0))};
    pelmoraCanvasRect(&m_offsetX, &m_offsetY);
    if (width == m_pixelWidth && height == m_pixelHeight) return;
    m_pixelWidth = width;
    m_pixelHeight = height;
    emscripten_set_canvas_element_size(kCanvas, width, height);
    if (m_device) m_device->setScreenSize(width, height);
}

int WebPlatform::fingerFor(long identifier, bool create) {
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == identifier) return static_cast<int>(i) + 1;
    if (!create) return 0;
    for (size_t i = 0; i < m_fingers.size(); ++i) {
        if (m_fingers[i] == -1) {
            m_fingers[i] = identifier;
            return static_cast<int>(i) + 1;
        }
    }
    m_fingers.push_back(identifier);
    return static_cast<int>(m_fingers.size());
}

void WebPlatform::pushFinger(PlatformEvent::Type type, long identifier, float x, float y) {
    const bool down = type == PlatformEvent::Type::FingerDown;
    const int finger = fingerFor(identifier, down);
    if (finger == 0) return;  // a finger that went down before we listened
    m_events.push_back({type, finger, x - m_offsetX, y - m_offsetY});
    if (type == PlatformEvent::Type::FingerUp || type == PlatformEvent::Type::FingerCancel)
        m_fingers[static_cast<size_t>(finger - 1)] = -1;
}

void WebPlatform::pushMouse(PlatformEvent::Type type, float x, float y) {
    if (type == PlatformEvent::Type::FingerDown) {
        if (m_mouseDown) return;
        m_mouseDown = true;
    } else if (!m_mouseDown) {
        return;  // moves with no button held are no touch
    } else if (type == PlatformEvent::Type::FingerUp) {
        m_mouseDown = false;
    }
    m_events.push_back({type, 0, x - m_offsetX, y - m_offsetY});
}

void WebPlatform::pushVisibility(bool hidden) {
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    followAway();
    if (m_visibilityHook) m_visibilityHook();
}

void WebPlatform::pushBack() {
    m_events.push_back({PlatformEvent::Type::Back});
}

void WebPlatform::followAway() {
    const bool away = m_hidden || m_upright;
    if (away == m_away) return;
    m_away = away;
    m_events.push_back({away ? PlatformEvent::Type::Hidden : PlatformEvent::Type::Shown});
}

}  // namespace eng
