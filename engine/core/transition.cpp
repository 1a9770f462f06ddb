/*
 * Runs the change from one scene to another as a scene of its own, holding both scenes and drawing
 * one of them, in a fade with a coloured quad on top. onEnter starts the frame updates, update
 * adds up time until finish hands over to the director, and visit passes the progress to the
 * virtual drawTransition. m_finished separates the two ways out: once finish has set it, onExit
 * and cleanup no longer exit or clean up either scene; before that, they take both down.
 */
#include "engine/core/transition.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {
// create() of the transitions: their set-up is initWithDuration, not init.
template <class T, class... Args>
T* createTransition(Args&&... args) {
    T* transition = new T();
    if (transition->initWithDuration(std::forward<Args>(args)...)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}
}  // namespace

// --- TransitionScene ---

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createTransition<TransitionScene>(duration, scene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        ENG_ERROR("transition without an incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    // A negative duration counts as 0, which finishes on the first update.
    m_duration = duration >= 0.f ? duration : 0.f;
    m_in = scene;
    Scene* running = Director::getInstance()->getRunningScene();
    if (running == scene) {
        ENG_WARN("transition into the scene that is already running: no outgoing scene");
        // Kept as the outgoing scene too, it would be exited and cleaned up by finish just as it
        // takes over.
        running = nullptr;
    }
    m_out = running;
    return true;
}

float TransitionScene::getProgress() const {
    // Also keeps a zero duration out of the division below.
    if (m_finished || m_duration <= 0.f) return 1.f;
    return std::clamp(m_elapsed / m_duration, 0.f, 1.f);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    m_elapsed = 0.f;
    if (m_out) m_out->onExitTransitionDidStart();
    if (!m_in->isRunning()) m_in->onEnter();
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    // Summed float steps can end just short of the duration; the tolerance avoids an extra frame.
    if (m_elapsed + Action::kTimeTolerance >= m_duration) finish();
}

void TransitionScene::finish() {
    m_finished = true;
    unscheduleUpdate();
    // The calls below may drop the last outside references to the transition and, through cleanup,
    // reset m_in; these locals keep both objects alive until the end.
    RefPtr<TransitionScene> self(this);
    RefPtr<Scene> in = m_in;
    if (m_out) {
        if (m_out->isRunning()) m_out->onExit();
        m_out->cleanup();
        m_out.reset();
    }
    // The hand-over is booked before the incoming scene hears that it has arrived, so that a
    // replaceScene from its onEnterTransitionDidFinish comes after it and wins.
    Director::getInstance()->finishTransition(in.get());
    in->onEnterTransitionDidFinish();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (m_finished) return;
    // Torn down before its end: both scenes leave with it.
    if (m_out && m_out->isRunning()) m_out->onExit();
    if (m_in && m_in->isRunning()) {
        m_in->onExitTransitionDidStart();
        m_in->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (!m_finished) {
        // Set before the calls, so that a nested cleanup does not clean the scenes twice.
        m_finished = true;
        if (m_out) m_out->cleanup();
        if (m_in) m_in->cleanup();
    }
    m_out.reset();
    m_in.reset();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform,
                            uint8_t parentOpacity) {
    if (!isVisible()) return;
    drawTransition(renderer, parentTransform, parentOpacity, getProgress());
    Scene::visit(renderer, parentTransform, parentOpacity);  // children of the transition itself
}

void TransitionScene::drawTransition(Renderer& renderer, const AffineTransform& transform,
                                     uint8_t opacity, float progress) {
    Scene* shown = progress >= 1.f || !m_out ? m_in.get() : m_out.get();
    if (shown) shown->visit(renderer, transform, opacity);
}

void TransitionScene::drawVeil(Renderer& renderer, const Color4B& color) {
    if (color.a == 0) return;
    Director* director = Director::getInstance();
    Vec2 o = director->getVisibleOrigin();
    Size s = director->getVisibleSize();
    Vertex v[6];
    const Vec2 corners[4] = {
        {o.x, o.y}, {o.x + s.width, o.y}, {o.x, o.y + s.height}, {o.x + s.width, o.y + s.height}};
    // Two triangles sharing the diagonal between corners 1 and 2, with the same winding.
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = Vertex{corners[order[i]].x, corners[order[i]].y, color, 0, 0};
    renderer.addTriangles(kOverlayGlobalZ, nullptr, v);
}

// --- TransitionFade ---

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createTransition<TransitionFade>(duration, scene, color);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    m_color = color;
    return TransitionScene::initWithDuration(duration, scene);
}

uint8_t TransitionFade::veilOpacity(float t) {
    t = std::clamp(t, 0.f, 1.f);
    // Rises to 1 at the middle and falls back: t = 0.25 gives 0.5, rounded to 128 of 255; t = 0.5
    // gives the full 255.
    float cover = t < 0.5f ? t * 2.f : (1.f - t) * 2.f;
    return static_cast<uint8_t>(std::lround(cover * 255.f));
}

void TransitionFade::drawTransition(Renderer& renderer, const AffineTransform& transform,
                                    uint8_t opacity, float progress) {
    // The scenes swap at 0.5, where the veil is at its peak and, at full opacity, hides the cut.
    Scene* shown = progress < 0.5f && getOutScene() ? getOutScene() : getInScene();
    if (shown) shown->visit(renderer, transform, opacity);
    Color4B veil{m_color.r, m_color.g, m_color.b,
                 static_cast<uint8_t>(veilOpacity(progress) * unsigned(opacity) / 255)};
    drawVeil(renderer, veil);
}

}  // namespace eng
