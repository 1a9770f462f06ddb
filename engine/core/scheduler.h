// Scheduler: per-node frame updates, one-shot and repeating callbacks.
//
// Targets are opaque pointers (usually the owning Node). A target's timers are paused while the
// target is paused (a node that is not in the running scene) and removed for good by
// unscheduleAllForTarget (node clean-up). Nothing here looks at any game pause flag.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;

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
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void unscheduleAllForTarget(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Advances every timer by dt; called once per frame by the director. Timers removed during
    // the step (even the running one) never fire after their removal.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
