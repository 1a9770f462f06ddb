// Index: instance / view / frame loop / scenes.
#include "engine/core/director.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/actions/action_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/frame_stats.h"
#include "engine/core/scheduler.h"
#include "engine/input/event_dispatcher.h"
#include "engine/platform/platform.h"
#include "engine/render/debug_text.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"

namespace eng {

namespace {
Director* s_director = nullptr;
}

// --- Instance ---

Director* Director::getInstance() {
    if (!s_director) s_director = new Director();
    return s_director;
}

Director* Director::peekInstance() {
    return s_director;
}

void Director::destroyInstance() {
    if (!s_director) {
        AutoreleasePool::getInstance().clear();
        return;
    }
    Director* director = s_director;
    director->logRunStats();
    if (director->m_runningScene) {
        if (director->m_runningScene->isRunning()) {
            director->m_runningScene->onExitTransitionDidStart();
            director->m_runningScene->onExit();
        }
        director->m_runningScene->cleanup();
    }
    director->m_runningScene.reset();
    director->m_nextScene.reset();
    AutoreleasePool::getInstance().clear();
    // Nodes freed while the director goes (held by actions or timers) must not reach back
    // into it: from here on peekInstance() answers null.
    s_director = nullptr;
    delete director;
}

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actionManager(std::make_unique<ActionManager>()),
      m_eventDispatcher(std::make_unique<EventDispatcher>()),
      m_renderer(std::make_unique<Renderer>()),
      m_frameStats(std::make_unique<FrameStats>()) {
    // Textures are made for the device of the platform the running director draws on.
    RenderDevice::setCurrentLookup([]() -> RenderDevice* {
        Director* director = Director::peekInstance();
        Platform* platform = director ? director->getPlatform() : nullptr;
        return platform ? platform->getRenderDevice() : nullptr;
    });
}

Director::~Director() {
    RenderDevice::setCurrentLookup(nullptr);
    // Actions and timers hold nodes; those nodes must go while the dispatcher still exists.
    m_actionManager.reset();
    m_scheduler.reset();
    AutoreleasePool::getInstance().clear();
}

void Director::setPlatform(Platform* platform) {
    m_platform = platform;
}

// --- View ---

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // fixed width is the only policy: the width fills the window exactly
    Size frame = getFrameSize();
    if (width <= 0.f || height <= 0.f || frame.width <= 0.f || frame.height <= 0.f) {
        ENG_ERROR("design resolution %.2f x %.2f on a %.0f x %.0f window ignored", width, height,
                  frame.width, frame.height);
        return;
    }
    m_designSize = Size(width, frame.height * width / frame.width);
}

Size Director::getVisibleSize() const {
    return m_designSize;
}

Vec2 Director::getVisibleOrigin() const {
    return {0.f, 0.f};
}

Size Director::getFrameSize() const {
    return m_platform ? m_platform->getWindowSize() : m_designSize;
}

Director::ViewFit Director::currentViewFit() const {
    // The design size was fitted to the window at start-up (fixed width). A window resized
    // later keeps the whole design area visible, centred, with bars where the aspect differs.
    Size frame = getFrameSize();
    ViewFit fit;
    if (frame.width <= 0.f || frame.height <= 0.f || m_designSize.width <= 0.f ||
        m_designSize.height <= 0.f)
        return fit;
    fit.scale = std::min(frame.width / m_designSize.width, frame.height / m_designSize.height);
    fit.offsetX = (frame.width - m_designSize.width * fit.scale) * 0.5f;
    fit.offsetY = (frame.height - m_designSize.height * fit.scale) * 0.5f;
    return fit;
}

Vec2 Director::convertToGL(const Vec2& windowPoint) const {
    Size frame = getFrameSize();
    ViewFit fit = currentViewFit();
    return {(windowPoint.x - fit.offsetX) / fit.scale,
            (frame.height - fit.offsetY - windowPoint.y) / fit.scale};
}

Vec2 Director::convertToUI(const Vec2& designPoint) const {
    Size frame = getFrameSize();
    ViewFit fit = currentViewFit();
    return {designPoint.x * fit.scale + fit.offsetX,
            frame.height - fit.offsetY - designPoint.y * fit.scale};
}

// --- Frame loop ---

void Director::dispatchPlatformEvents() {
    if (!m_platform) return;
    std::vector<PlatformEvent> events;
    m_platform->pollEvents(events);
    for (const PlatformEvent& e : events) {
        std::vector<std::pair<int, Vec2>> touch{{e.finger, convertToGL({e.x, e.y})}};
        switch (e.type) {
            case PlatformEvent::Type::Quit:
                end();
                break;
            case PlatformEvent::Type::Hidden:
                stopAnimation();
                break;
            case PlatformEvent::Type::Shown:
                startAnimation();
                break;
            case PlatformEvent::Type::ToggleStats:
                setDisplayStats(!m_displayStats);
                break;
            case PlatformEvent::Type::Back:
                if (m_backKeyHandler)
                    m_backKeyHandler();
                else
                    ENG_DEBUG("back key: nothing handles it");
                break;
            case PlatformEvent::Type::ToggleFullscreen: {
                const bool fullscreen = !m_platform->isFullscreen();
                if (m_platform->setFullscreen(fullscreen))
                    ENG_LOG("window: full screen %s", fullscreen ? "on" : "off");
                break;
            }
            case PlatformEvent::Type::FingerDown:
                m_eventDispatcher->touchesBegan(touch);
                break;
            case PlatformEvent::Type::FingerMove:
                m_eventDispatcher->touchesMoved(touch);
                break;
            case PlatformEvent::Type::FingerUp:
                m_eventDispatcher->touchesEnded(touch);
                break;
            case PlatformEvent::Type::FingerCancel:
                m_eventDispatcher->touchesCancelled(touch);
                break;
        }
    }
}

void Director::mainLoop(float dt) {
    // Wall time, also headless: there the simulated clock says nothing about the machine.
    const double start =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (m_lastFrameStart >= 0.0) m_frameStats->addFrame(start, start - m_lastFrameStart);
    m_lastFrameStart = start;
    // Whatever is scheduled or run from here on (touch handlers, buttons, observers,
    // completions, this frame's logic) first counts time in the next frame.
    m_scheduler->beginFrame();
    m_actionManager->beginFrame();
    if (m_inputHook) m_inputHook();
    dispatchPlatformEvents();
    MainThreadQueue::getInstance().drain();
    if (m_animating && !m_ending) {
        m_deltaTime = dt;
        if (m_nextScene) setNextScene();
        // Sounds that ended deliver their finish callbacks before this frame's game logic.
        AudioEngine::update(dt);
        // Actions first, then frame updates and timers, so an update sees this frame's moves.
        m_actionManager->update(dt);
        m_scheduler->update(dt);
        if (m_nextScene) setNextScene();
        drawScene();
        ++m_totalFrames;
        m_totalTime += dt;
        if (m_frameLimit > 0 && m_totalFrames >= m_frameLimit) end();
    }
    AutoreleasePool::getInstance().clear();
}

void Director::drawScene() {
    RenderDevice* device = m_platform ? m_platform->getRenderDevice() : nullptr;
    m_renderer->beginFrame();
    if (m_runningScene) m_runningScene->visit(*m_renderer, AffineTransform::identity(), 255);
    if (m_displayStats) queueStatsReadout();
    if (!device) return;
    Size pixels = device->getOutputSize();
    Size frame = getFrameSize();
    float pixelsPerPoint = frame.width > 0.f ? pixels.width / frame.width : 1.f;
    ViewFit fit = currentViewFit();
    float s = fit.scale * pixelsPerPoint;
    AffineTransform designToDevice{s,
                                   0.f,
                                   0.f,
                                   -s,
                                   fit.offsetX * pixelsPerPoint,
                                   pixels.height - fit.offsetY * pixelsPerPoint};
    m_renderer->render(*device, designToDevice, m_clearColor);
    if (m_afterDrawHook) m_afterDrawHook();
    device->present();
}

void Director::setDisplayStats(bool show) {
    m_displayStats = show;
    m_statsShown = m_statsShown || show;
}

void Director::queueStatsReadout() {
    // New text four times a second of game time (real time in a window): figures that change
    // every frame cannot be read.
    if (m_readout.empty() || m_totalTime - m_readoutUpdated >= 0.25) {
        const FrameStats::Window w = m_frameStats->lastSecond();
        char line[2][64];
        std::snprintf(line[0], sizeof line[0], "FRAME %.1f MS  P99 %.1f MS", w.medianMs, w.p99Ms);
        std::snprintf(line[1], sizeof line[1], "CALLS %zu  VERTS %zu",
                      m_renderer->lastDeviceCalls(), m_renderer->lastVertexCount());
        m_readout = {line[0], line[1]};
        m_readoutUpdated = m_totalTime;
    }
    // Two device pixels per font pixel, whatever the window's scale.
    RenderDevice* device = m_platform ? m_platform->getRenderDevice() : nullptr;
    const Size frame = getFrameSize();
    const float pixelsPerPoint =
        device && frame.width > 0.f ? device->getOutputSize().width / frame.width : 1.f;
    const float devicePerDesign = std::max(currentViewFit().scale * pixelsPerPoint, 1e-3f);
    const float pixel = 2.f / devicePerDesign;
    const Vec2 origin = getVisibleOrigin();
    const Size size = DebugText::measure(m_readout, pixel);
    m_renderer->beginUncounted();  // the readout shows the scene's figures, not its own
    DebugText::queue(*m_renderer, 1e9f, m_readout,
                     {origin.x + pixel * 2.f, origin.y + size.height + pixel * 2.f}, pixel,
                     Color4B{255, 255, 255, 255});
}

void Director::logRunStats() const {
    if (!m_statsShown || m_frameStats->runFrames() == 0) return;
    const FrameStats& s = *m_frameStats;
    ENG_LOG(
        "frame time over %llu frames: median %.2f ms, p90 %.2f ms, p99 %.2f ms, "
        "p99.9 %.2f ms, max %.2f ms",
        static_cast<unsigned long long>(s.runFrames()), s.runPercentile(50.0),
        s.runPercentile(90.0), s.runPercentile(99.0), s.runPercentile(99.9), s.runMaxMs());
}

int Director::run() {
    if (!m_platform) {
        ENG_ERROR("Director::run without a platform");
        return 1;
    }
    m_lastTick = m_platform->getTime();
    while (!m_ending) {
        tick();
        m_platform->waitForNextFrame(m_animationInterval);
    }
    return 0;
}

void Director::tick() {
    if (!m_platform) return;
    const double now = m_platform->getTime();
    // A long stall (debugger, dragged window, a page in the background) must not make fruit
    // jump across the screen.
    const float dt =
        m_lastTick < 0.0 ? 0.f : static_cast<float>(std::clamp(now - m_lastTick, 0.0, 0.25));
    m_lastTick = now;
    mainLoop(dt);
}

bool Director::captureScreen(Image& out) const {
    RenderDevice* device = m_platform ? m_platform->getRenderDevice() : nullptr;
    return device && device->readPixels(out);
}

// --- Scenes ---

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: scene is null");
    assert(!m_runningScene && "runWithScene: a scene is already running; use replaceScene");
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENG_ERROR("replaceScene with a null scene ignored");
        return;
    }
    // A finished transition's incoming scene has entered already; replaced before its hand-over,
    // it leaves here, or it would go on running unseen.
    if (m_nextScene && m_nextIsFromTransition && m_nextScene != scene) {
        RefPtr<Scene> dropped = std::move(m_nextScene);
        if (dropped->isRunning()) {
            dropped->onExitTransitionDidStart();
            dropped->onExit();
        }
        dropped->cleanup();
    }
    m_nextScene = scene;
    m_nextIsFromTransition = false;
}

void Director::finishTransition(Scene* incoming) {
    m_nextScene = incoming;
    m_nextIsFromTransition = true;
}

void Director::setNextScene() {
    RefPtr<Scene> next = std::move(m_nextScene);
    bool fromTransition = std::exchange(m_nextIsFromTransition, false);
    // A transition scene takes the outgoing scene over and exits it itself when it is done.
    bool toTransition = next->isTransition();
    // Touches that are down belong to the old screen's buttons: cancel them.
    m_eventDispatcher->cancelAllTouches();
    if (m_runningScene) {
        m_sendCleanupToScene = true;
        if (m_runningScene->isTransition() || !toTransition) {
            if (m_runningScene->isRunning()) {
                m_runningScene->onExitTransitionDidStart();
                m_runningScene->onExit();
            }
            m_runningScene->cleanup();
        }
        m_sendCleanupToScene = false;
    }
    m_runningScene = next;
    if (!fromTransition) {
        m_runningScene->onEnter();
        if (!toTransition) m_runningScene->onEnterTransitionDidFinish();
    }
}

}  // namespace eng
