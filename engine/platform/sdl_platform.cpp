#include "engine/platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_opengl.h>

#if defined(__SANITIZE_ADDRESS__)
#define PELMORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMORA_LEAK_CHECKED 1
#endif
#endif
#ifdef PELMORA_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/multisampling.h"
#include "engine/render/image.h"
#include "engine/render/sdl_render_device.h"
#include "engine/services/file_utils.h"

namespace eng {

namespace {
constexpr int kMultisamples = 4;

// Only in a leak-checked build: every shared library loaded so far stays loaded until the
// process ends. Closing the window unloads the GL driver (Mesa's swrast_dri.so under Xvfb), and
// the blocks the driver keeps for the whole process, held only by its own globals, would then be
// reported at the exit's leak check as leaks from an "unknown module" that no suppression by
// library name can match. Kept mapped, those globals still hold them; our own allocations are
// checked as before. A release build unloads the driver as usual.
void keepLoadedLibrariesForLeakCheck() {
#ifdef PELMORA_LEAK_CHECKED
    // Names first, dlopen after: the loader's list is not to be changed while it is walked.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The program itself has no name; the vDSO is no file and dlopen just refuses it.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}
}  // namespace

SdlPlatform::SdlPlatform() = default;
SdlPlatform::~SdlPlatform() {
    close();
}

namespace {
// The GL_RENDERER string of the context current on this thread ("llvmpipe (LLVM 15.0.6, 256
// bits)", "NVIDIA GeForce ..."); empty without one.
std::string currentGlRenderer() {
    if (!SDL_GL_GetCurrentContext()) return "";
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* renderer = getString ? getString(GL_RENDERER) : nullptr;
    return renderer ? std::string(reinterpret_cast<const char*>(renderer)) : std::string();
}
}  // namespace

bool SdlPlatform::openWindow(const WindowConfig& config, Uint32 flags, int multisamples) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisamples);
    m_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!m_window) return false;
    m_device = SdlRenderDevice::createForWindow(m_window);
    keepLoadedLibrariesForLeakCheck();  // the GL driver, even when it is given up here
    if (m_device) return true;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    return false;
}

bool SdlPlatform::open(const WindowConfig& config) {
    // Touches arrive as finger events; the mouse must not be turned into touches either.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        ENG_ERROR("cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    m_videoInitialised = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Held for the whole run, so that a window given up below does not unload the GL driver
    // only for the next one to load it again. Fails without GLX, and then no GL window opens.
    m_glLibraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;

    // Which driver draws is known only once a context exists. So "auto" opens the plain OpenGL
    // window hidden, reads the driver's name, and keeps it on a software rasteriser; on a
    // graphics card it opens the multisampled window in its place. "on" asks for multisampling
    // at once, and a driver that offers no such surface gets the plain window.
    MultisampleChoice choice = chooseMultisampling(config.multisampling, "");
    bool opened = false;
    bool glRefused = false;  // no OpenGL window at all: a plain one is the last try
    if (config.multisampling == Multisampling::Auto) {
        opened = openWindow(config, flags | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, 0);
        glRefused = !opened;
        const std::string renderer =
            opened && !m_device->isSoftware() ? currentGlRenderer() : std::string();
        choice = chooseMultisampling(config.multisampling, renderer);
        if (opened && choice.multisample) {
            m_device.reset();
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
            opened = false;
        } else if (opened) {
            SDL_ShowWindow(m_window);
        }
    }
    if (!opened && choice.multisample) {
        opened = openWindow(config, flags | SDL_WINDOW_OPENGL, kMultisamples);
        if (!opened)
            choice = {false, "the driver offers no " + std::to_string(kMultisamples) +
                                 "x multisampled window (" + SDL_GetError() + ")"};
    }
    if (!opened && !glRefused) {
        opened = openWindow(config, flags | SDL_WINDOW_OPENGL, 0);
    }
    if (!opened) {
        ENG_DEBUG("no OpenGL window (%s); opening a plain one", SDL_GetError());
        choice = {false, "no OpenGL window"};
        opened = openWindow(config, flags, 0);
    }
    if (!opened) {
        ENG_ERROR("cannot open a %d x %d window: %s", config.width, config.height, SDL_GetError());
        close();
        return false;
    }
    if (choice.multisample) {
        ENG_LOG("multisampling %dx: %s", m_device->getMultisamples(), choice.reason.c_str());
    } else {
        ENG_LOG("multisampling off: %s", choice.reason.c_str());
    }
    resetPacer();
    m_presentsSeen = m_device->getPresentCount();
    m_fullscreen = config.fullscreen;
    return true;
}

bool SdlPlatform::setFullscreen(bool fullscreen) {
    if (!m_window) return false;
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        ENG_WARN("cannot %s full screen: %s", fullscreen ? "go" : "leave", SDL_GetError());
        return false;
    }
    // Changed only after SDL has agreed, so isFullscreen() keeps the old answer when the switch is
    // refused.
    m_fullscreen = fullscreen;
    return true;
}

bool SdlPlatform::setWindowIcon(const std::string& resource) {
    if (!m_window) return false;
    std::string error;
    std::optional<std::string> bytes =
        FileUtils::getInstance()->readResource(resource, FileKind::Image, &error);
    Image icon;
    std::string warning;
    if (bytes && !loadImageFromMemory(bytes->data(), bytes->size(), icon, &error, &warning))
        bytes.reset();
    if (!bytes) {
        ENG_WARN("window icon: cannot load image '%s': %s; the window keeps the system's icon",
                 printable(resource).c_str(), error.c_str());
        return false;
    }
    if (!warning.empty())
        ENG_WARN("window icon: image %s: decoder warning: %s", printable(resource).c_str(),
                 printable(warning).c_str());
    // SDL copies the pixels into the window's own icon, so the surface only borrows them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENG_WARN("window icon: no surface for '%s': %s", printable(resource).c_str(),
                 SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    ENG_DEBUG("window icon: %s (%d x %d)", printable(resource).c_str(), icon.width, icon.height);
    return true;
}

void SdlPlatform::close() {
    m_device.reset();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_glLibraryLoaded) SDL_GL_UnloadLibrary();
    m_glLibraryLoaded = false;
    if (m_videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    m_videoInitialised = false;
    m_fingers.clear();
    m_mouseDown = false;
}

Size SdlPlatform::getWindowSize() const {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

RenderDevice* SdlPlatform::getRenderDevice() {
    return m_device.get();
}

double SdlPlatform::getTime() const {
    // The counter's frequency is fixed while the program runs, so it is asked for once.
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void SdlPlatform::resetPacer() {
    // SDL's software renderer on a window copies the frame to it and returns: whatever its flags
    // say, nothing there waits for the display.
    const bool software = m_device->isSoftware();
    m_pacer.reset(m_device->hasVsync() && !software, displayInterval());
    if (software)
        ENG_DEBUG(
            "window: drawing in software, which never waits for the display; frames are "
            "paced to %.0f per second",
            1.0 / m_pacer.displayInterval());
}

double SdlPlatform::displayInterval() const {
    SDL_DisplayMode mode{};
    if (m_window && SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

void SdlPlatform::waitForNextFrame(double frameInterval) {
    const uint64_t presents = m_device ? m_device->getPresentCount() : 0;
    const bool presented = presents != m_presentsSeen;
    m_presentsSeen = presents;
    const double sleep = m_pacer.sleepAfterFrame(getTime(), presented, frameInterval);
    if (m_pacer.vsyncJustFailed())
        ENG_LOG(
            "window: the renderer reports vsync but presents do not wait for the display "
            "(%.1f ms apart, a refresh is %.1f ms); frames are paced to %.0f per second instead",
            1000.0 * m_pacer.measuredInterval(), 1000.0 * m_pacer.displayInterval(),
            1.0 / std::max(frameInterval, m_pacer.displayInterval()));
    if (m_pacer.vsyncJustTrusted())
        ENG_DEBUG("window: presents wait for the display (%.1f ms apart); vsync paces the frames",
                  1000.0 * m_pacer.measuredInterval());
    if (sleep > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
}

void SdlPlatform::pollEvents(std::vector<PlatformEvent>& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) translate(event, out);
}

// Called for a finger's down only, because it adds unknown fingers to the map. Motion and up
// search the map themselves and so never create an id.
int SdlPlatform::fingerFor(int64_t sdlFinger) {
    auto it = m_fingers.find(sdlFinger);
    if (it != m_fingers.end()) return it->second;
    // The smallest id not held by another finger.
    auto taken = [this](int id) {
        for (const auto& [sdl, ours] : m_fingers)
            if (ours == id) return true;
        return false;
    };
    // Starts at 1 because 0 is the mouse. With 1 and 3 held, a new finger gets 2.
    int id = 1;
    while (taken(id)) ++id;
    m_fingers[sdlFinger] = id;
    return id;
}

void SdlPlatform::setHidden(bool hidden, std::vector<PlatformEvent>& out) {
    // Window events and app events can both report the same change; the second one stops here, so
    // Hidden or Shown is not sent twice in a row.
    if (hidden == m_hidden) return;
    m_hidden = hidden;
    if (hidden) {
        // A finger held while the window goes away never gets its up: cancel it.
        if (m_mouseDown) out.push_back({PlatformEvent::Type::FingerCancel, 0, 0.f, 0.f});
        for (const auto& [sdl, ours] : m_fingers)
            out.push_back({PlatformEvent::Type::FingerCancel, ours, 0.f, 0.f});
        m_mouseDown = false;
        m_fingers.clear();
    }
    // Pushed last, so the reader gets the cancels before it learns of Hidden.
    out.push_back({hidden ? PlatformEvent::Type::Hidden : PlatformEvent::Type::Shown, 0, 0.f, 0.f});
}

void SdlPlatform::translate(const SDL_Event& event, std::vector<PlatformEvent>& out) {
    using Type = PlatformEvent::Type;
    switch (event.type) {
        case SDL_QUIT:
            out.push_back({Type::Quit, 0, 0.f, 0.f});
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                break;
            m_mouseDown = true;
            out.push_back({Type::FingerDown, 0, float(event.button.x), float(event.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            out.push_back({Type::FingerMove, 0, float(event.motion.x), float(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !m_mouseDown)
                break;
            m_mouseDown = false;
            out.push_back({Type::FingerUp, 0, float(event.button.x), float(event.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Size size = getWindowSize();
            const float x = event.tfinger.x * size.width, y = event.tfinger.y * size.height;
            const int64_t sdlFinger = event.tfinger.fingerId;
            if (event.type == SDL_FINGERDOWN) {
                out.push_back({Type::FingerDown, fingerFor(sdlFinger), x, y});
                break;
            }
            auto it = m_fingers.find(sdlFinger);
            if (it == m_fingers.end()) break;  // its down went elsewhere (before a Hidden)
            if (event.type == SDL_FINGERMOTION) {
                out.push_back({Type::FingerMove, it->second, x, y});
            } else {
                out.push_back({Type::FingerUp, it->second, x, y});
                m_fingers.erase(it);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    setHidden(true, out);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    setHidden(false, out);
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    // Another refresh rate, and perhaps a vsync that holds there.
                    if (m_device) resetPacer();
                    break;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
                // On a phone, losing the focus means another app has the screen.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setHidden(true, out);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setHidden(false, out);
                    break;
#endif
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat) break;  // a held key acts once
            if (event.key.keysym.sym == SDLK_F3)
                out.push_back({Type::ToggleStats, 0, 0.f, 0.f});
            else if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                out.push_back({Type::Back, 0, 0.f, 0.f});
            else if (event.key.keysym.sym == SDLK_F11)
                out.push_back({Type::ToggleFullscreen, 0, 0.f, 0.f});
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setHidden(true, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setHidden(false, out);
            break;
        default:
            break;
    }
}

}  // namespace eng
