// Interval actions: they run over a duration.
//
// Index: ActionInterval (timing) / MoveBy, MoveTo / ScaleTo / RotateBy / FadeTo, FadeIn, FadeOut
// / DelayTime / Sequence / RepeatForever.
//
// Timing: each frame adds its dt to the elapsed time and sets the progress elapsed/duration, so
// the first step already moves by dt (the start values are those of the node when it started),
// and the step on which elapsed reaches the duration (within Action::kTimeTolerance) sets the end
// values exactly and finishes: a 1 s action runs 60 frames of 1/60 s. Duration 0 ends in its
// first step.
//
// Moves add up: MoveBy and MoveTo apply their own motion on top of wherever the node is now, so
// two moves on one node, or a move plus code that sets the position, add up. Without anything
// else moving the node, MoveBy ends at start + delta and MoveTo at its end point, exactly.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/geometry.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    float getElapsed() const { return m_elapsed; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    bool initWithDuration(float duration);

    float m_elapsed = 0.f;  // seconds since start; set by step
    bool m_done = false;
};

// --- Moves ---

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;  // the opposite delta

protected:
    // The position this action would give, t of the way.
    virtual Vec2 ownPosition(float t) const { return m_start + m_delta * t; }

    Vec2 m_delta;     // points; for MoveTo set when it starts
    Vec2 m_start;     // node position when the action started
    Vec2 m_previous;  // position this action set last
    Vec2 m_offset;    // motion from elsewhere since the start, kept on top of ours
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }

protected:
    Vec2 ownPosition(float t) const override { return t >= 1.f ? m_end : MoveBy::ownPosition(t); }

private:
    Vec2 m_end;
};

// --- Scale, rotation ---

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

private:
    float m_endX = 1.f, m_endY = 1.f;
    float m_startX = 1.f, m_startY = 1.f;
};

// Degrees, clockwise (Node::setRotation).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    bool init(float duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float m_delta = 0.f;
    float m_start = 0.f;
};

// --- Opacity ---

// From the node's opacity when it starts to the given one.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut
};

// To transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn
};

// --- Delay ---

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
    DelayTime* reverse() const override;  // waiting, again
};

// --- Sequence ---

// Runs actions one after the other; its duration is the sum. Every action whose end a frame
// reaches finishes in that frame, in order, so call-backs run in the frame their time comes.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c, nullptr): the closing nullptr is optional. A null in the list
    // (an action whose create failed) is skipped with a log line.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        static_assert((std::is_convertible_v<Rest, FiniteTimeAction*> && ...),
                      "Sequence::create takes finite actions and an optional closing nullptr");
        return create(
            std::vector<FiniteTimeAction*>{first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    // The reversed actions in reverse order; null if one of them has no reverse.
    Sequence* reverse() const override;
    size_t getActionCount() const { return m_actions.size(); }

private:
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<float> m_ends;  // seconds from the start at which each action ends
    size_t m_current = 0;       // first action that has not finished
    bool m_currentStarted = false;
};

// --- Repeat ---

// Restarts its action whenever it ends, for ever. A frame that covers several rounds runs them
// all (up to 16); an action of duration 0 runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;  // null when the inner action has no reverse
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<FiniteTimeAction> m_inner;
    float m_elapsed = 0.f;  // seconds into the current round
};

}  // namespace eng
