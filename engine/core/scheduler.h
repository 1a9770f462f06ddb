// Scheduler: per-node frame updates, one-shot and repeating callbacks.
//
// Targets are opaque pointers (usually the owning Node). A target's timers are paused while the
// target is paused (a node that is not in the running scene) and removed for good by
// unscheduleAllForTarget (node clean-up). Nothing here looks at any game pause flag.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;
class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX;

    Scheduler();
    ~Scheduler();

    // Calls target->update(dt) once per frame, in order of scheduling.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    // Runs `callback` after `delay`, then every `interval` seconds (0: every frame), `repeat`
    // more times (REPEAT_FOREVER, or 0 for a one-shot). Scheduling a (target, key) pair that is
    // already scheduled only updates its interval: there is never more than one.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    // Same, for a reference-counted target (a Node): it is retained while its callback runs, so
    // a callback that removes its own node finishes on a live object.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Called by the director as a frame starts, before input: a timer scheduled from then on,
    // by anyone, first counts time in the next frame's step.
    void beginFrame();
    // Advances every timer by dt; called once per frame by the director: frame updates first,
    // then timers, each in order of scheduling. Timers removed during the step (even the
    // running one) never fire after their removal; updates added during the step first run in
    // the next one, and timers scheduled anywhere in this frame first count in the next one.
    // Without beginFrame() calls, every update() is a frame.
    //
    // Timing: a timer fires once elapsed time reaches its delay (first fire) or interval (then
    // on), within 0.1 ms so that n frames of 1/60 s make exactly n/60 s. Interval 0 fires once
    // per frame. A longer frame may cover several intervals: the timer then fires once per
    // interval covered, at most kMaxFiresPerFrame times; a one-shot fires exactly once.
    void update(float dt);
    static constexpr unsigned kMaxFiresPerFrame = 16;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
