// Scene transitions: a TransitionScene is run with Director::replaceScene and shows the way from
// the running scene (the outgoing one) to its incoming scene over a duration.
//
// Order of calls: when the transition starts, the outgoing scene's onExitTransitionDidStart and
// then the incoming scene's onEnter; when its time is up, the outgoing scene's onExit and
// cleanup, then the incoming scene's onEnterTransitionDidFinish, and the incoming scene becomes
// the running scene at the end of that frame, without entering again. While the transition lasts
// only the incoming scene runs (frame updates, timers, actions): the outgoing one holds still
// from its onExitTransitionDidStart on and is drawn as it stood, so nothing on a screen being
// left acts after the player has left it. Touches reach neither scene: the event dispatcher gives
// no listener any touch while a transition is the running scene, and touches that were down are
// cancelled when it starts.
//
// The two scenes are owned members, not children, so that the transition's own onExit and
// cleanup reach them only when it is torn down before its end (another replaceScene, director
// shut-down); then both scenes exit and are cleaned up with it.
//
// Without a render device (logic tests) transitions keep their timing and order of calls.
#pragma once

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/scene/scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    // A plain transition: the outgoing scene stays on screen until the incoming one takes over.
    static TransitionScene* create(float duration, Scene* scene);
    // The outgoing scene is the director's running scene now. False (null create) without an
    // incoming scene.
    bool initWithDuration(float duration, Scene* scene);

    bool isTransition() const override { return true; }
    const char* getDescription() const override { return "TransitionScene"; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               uint8_t parentOpacity) override;

    Scene* getInScene() const { return m_in.get(); }
    Scene* getOutScene() const { return m_out.get(); }
    float getDuration() const { return m_duration; }
    // 0 when it starts, 1 at its end: elapsed time over duration.
    float getProgress() const;
    bool isFinished() const { return m_finished; }

    // Global z of what a transition draws over both scenes: above any draw command they queue.
    static constexpr float kOverlayGlobalZ = 3.0e38f;

protected:
    // Queues the picture at the given progress. The default shows the outgoing scene.
    virtual void drawTransition(Renderer& renderer, const AffineTransform& transform,
                                uint8_t opacity, float progress);
    // Queues a full-screen quad of the colour over everything (fades).
    static void drawVeil(Renderer& renderer, const Color4B& color);

private:
    void finish();

    RefPtr<Scene> m_in;
    RefPtr<Scene> m_out;      // null when there was no running scene
    float m_duration = 0.f;   // seconds
    float m_elapsed = 0.f;    // seconds since onEnter
    bool m_finished = false;  // handed over (or torn down)
};

// Fade through a colour (black by default): the colour covers the outgoing scene over the first
// half, the incoming scene replaces it at the middle, and the colour clears over the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    const char* getDescription() const override { return "TransitionFade"; }
    const Color3B& getColor() const { return m_color; }
    // Opacity of the colour at progress t: 0 -> 255 over the first half, 255 -> 0 after.
    static uint8_t veilOpacity(float t);

protected:
    void drawTransition(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                        float progress) override;

private:
    Color3B m_color = Color3B::BLACK;
};

}  // namespace eng
