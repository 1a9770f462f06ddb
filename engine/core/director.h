// Director: the running scene, the frame loop and the shared engine services.
//
// Frame order (mainLoop): poll input -> dispatch touches -> drain completions -> scheduler
// (frame updates, timers, actions) -> visit and draw -> present -> drain the autorelease pool.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class FrameStats;
class Platform;
class Renderer;
class Scene;
class Scheduler;
struct Image;

// The design width fills the window's width; the visible height follows the window's aspect.
enum class ResolutionPolicy { FixedWidth };

class Director {
public:
    static Director* getInstance();
    // The director if it exists, without creating one (for destructors that run at shutdown).
    static Director* peekInstance();
    // Tears everything down (scenes, services); the next getInstance() starts afresh. Tests.
    static void destroyInstance();

    // The platform is not owned; it must outlive the director's use of it.
    void setPlatform(Platform* platform);
    Platform* getPlatform() const { return m_platform; }

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }
    Renderer* getRenderer() const { return m_renderer.get(); }

    // --- View ---
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const { return m_designSize; }  // design size after the policy
    Size getVisibleSize() const;                      // design points shown in the window
    Vec2 getVisibleOrigin() const;
    Size getFrameSize() const;  // window size in points
    // Window point (origin top left) <-> design point (origin bottom left).
    Vec2 convertToGL(const Vec2& windowPoint) const;
    Vec2 convertToUI(const Vec2& designPoint) const;
    // The frame-time readout in the lower-left corner (median and 99th percentile of the last
    // second, draw calls and vertices of the last frame). Once it has been shown, the whole
    // run's frame-time percentiles go to the log when the director is torn down.
    void setDisplayStats(bool show);
    bool isDisplayStats() const { return m_displayStats; }
    const FrameStats& getFrameStats() const { return *m_frameStats; }
    void setClearColor(const Color4B& color) { m_clearColor = color; }

    // --- Frame loop ---
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    // Stops frame updates and drawing (window hidden or minimised); nothing else.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    // Ends the main loop once `frames` frames have been drawn (0: no limit): start-up timing.
    void setFrameLimit(uint64_t frames) { m_frameLimit = frames; }
    // Ends the main loop at the end of the current frame.
    void end() { m_ending = true; }
    bool isEnding() const { return m_ending; }

    // One frame of dt seconds of game time, in the documented order.
    void mainLoop(float dt);
    // Runs frames in real time until end() or a quit event; returns the process exit code.
    int run();
    // One frame of run(): dt is the platform time since the last tick, at most a quarter
    // second. For hosts whose own loop calls us once a frame (a browser page).
    void tick();
    uint64_t getTotalFrames() const { return m_totalFrames; }
    double getTotalTime() const { return m_totalTime; }  // seconds of game time so far
    float getDeltaTime() const { return m_deltaTime; }

    // Frame hooks for automation (headless script) and tools: called after input polling, before
    // dispatching it / after drawing, before present.
    void setInputHook(std::function<void()> hook) { m_inputHook = std::move(hook); }
    void setAfterDrawHook(std::function<void()> hook) { m_afterDrawHook = std::move(hook); }
    // The back key (Escape, the browser's Escape, a phone's Back) is handed on as it comes; what
    // it does is the UI layer's to say (Pressables::installBackKey). Without a handler it is
    // logged and dropped.
    void setBackKeyHandler(std::function<void()> handler) { m_backKeyHandler = std::move(handler); }

    // --- Scenes ---
    // The first scene; shown from the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame (no scene stack). A transition
    // scene carries its own incoming scene.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }
    // True while the outgoing scene of a replace without transition must be cleaned up.
    bool isSendCleanupToScene() const { return m_sendCleanupToScene; }
    // Transition scenes call this when they are done, to hand over to their incoming scene
    // without another enter/exit of it.
    void finishTransition(Scene* incoming);

    // Reads the last drawn frame (design resolution scaled to the window's pixels).
    bool captureScreen(Image& out) const;

private:
    // Window points per design point and the margins of the design area in the window.
    struct ViewFit {
        float scale = 1.f;
        float offsetX = 0.f;
        float offsetY = 0.f;
    };
    ViewFit currentViewFit() const;

    Director();
    ~Director();
    void setNextScene();
    void dispatchPlatformEvents();
    void drawScene();
    void queueStatsReadout();
    void logRunStats() const;

    Platform* m_platform = nullptr;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    std::unique_ptr<Renderer> m_renderer;

    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    bool m_nextIsFromTransition = false;
    bool m_sendCleanupToScene = false;

    Size m_designSize{960.f, 640.f};
    double m_animationInterval = 1.0 / 60.0;
    bool m_animating = true;
    bool m_ending = false;
    bool m_displayStats = false;
    bool m_statsShown = false;  // the readout was on at some time: log the run at exit
    std::unique_ptr<FrameStats> m_frameStats;
    double m_lastFrameStart = -1.0;      // steady-clock seconds; negative before the first frame
    double m_lastTick = -1.0;            // platform seconds of the last tick(); negative before
    double m_readoutUpdated = 0.0;       // game time when the readout's text was last made
    std::vector<std::string> m_readout;  // its lines
    Color4B m_clearColor{0, 0, 0, 255};
    uint64_t m_totalFrames = 0;
    uint64_t m_frameLimit = 0;
    double m_totalTime = 0.0;
    float m_deltaTime = 0.f;
    std::function<void()> m_inputHook;
    std::function<void()> m_afterDrawHook;
    std::function<void()> m_backKeyHandler;
};

}  // namespace eng
