// Scheduler: frame updates and timers.
//
// Entries live in two vectors in order of scheduling (frame updates, timers) and are looked up
// through one record per target. Removal only marks an entry; the vectors are compacted when no
// step is running, so a callback that unschedules itself (or anything else) never destroys the
// function that is executing, and an entry marked removed is never called again.
#include "engine/core/scheduler.h"

#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace eng {

namespace {
// Elapsed time within this of a due time counts as due: 30 frames of 1/60 s summed in float
// land a hair below 0.5 s, and a half-second timer must still fire on the 30th frame.
constexpr float kTimeEpsilon = 1e-4f;
}  // namespace

struct Scheduler::Impl {
    struct TargetRecord;

    struct UpdateEntry {
        Node* target = nullptr;  // weak: node clean-up unschedules it
        TargetRecord* record = nullptr;
        bool removed = false;
    };

    struct Timer {
        Callback callback;
        void* target = nullptr;
        Ref* ref = nullptr;  // the same target when it is reference counted; retained per call
        TargetRecord* record = nullptr;
        std::string key;
        float interval = 0.f;  // seconds between fires after the first; 0: every frame
        unsigned repeat = 0;   // fires after the first one; REPEAT_FOREVER
        float delay = 0.f;     // seconds before the first fire when useDelay
        float elapsed = 0.f;   // seconds since the last fire (or since scheduling)
        unsigned fires = 0;
        bool useDelay = false;
        bool removed = false;
    };

    struct TargetRecord {
        bool paused = false;
        UpdateEntry* update = nullptr;
        std::unordered_map<std::string, Timer*> timers;
        bool empty() const { return !update && timers.empty(); }
    };

    std::vector<std::unique_ptr<UpdateEntry>> updates;  // order of scheduling
    std::vector<std::unique_ptr<Timer>> timers;         // order of scheduling
    // unordered_map keeps element addresses across rehashing, so entries may point at records.
    std::unordered_map<const void*, TargetRecord> records;
    bool updating = false;
    bool dirty = false;  // some entry is marked removed

    TargetRecord& recordFor(const void* target) { return records[target]; }
    TargetRecord* findRecord(const void* target) {
        auto it = records.find(target);
        return it == records.end() ? nullptr : &it->second;
    }
    void forgetIfEmpty(const void* target) {
        auto it = records.find(target);
        if (it != records.end() && it->second.empty()) records.erase(it);
    }
    void removeTimer(Timer* timer) {
        timer->removed = true;
        dirty = true;
        timer->record->timers.erase(timer->key);
        forgetIfEmpty(timer->target);
    }
    void removeUpdate(UpdateEntry* entry, const void* target) {
        entry->removed = true;
        dirty = true;
        entry->record->update = nullptr;
        forgetIfEmpty(target);
    }
    void scheduleTimer(Callback callback, void* target, Ref* ref, float interval, unsigned repeat,
                       float delay, bool paused, const std::string& key);
    void fire(Timer& timer, float dt);
    // Drops removed entries. Their callbacks are destroyed last, after the vectors are
    // consistent again: a captured object's destructor may call back into the scheduler.
    void compact();
};

void Scheduler::Impl::scheduleTimer(Callback callback, void* target, Ref* ref, float interval,
                                    unsigned repeat, float delay, bool paused,
                                    const std::string& key) {
    if (!target || !callback) {
        ENG_ERROR("Scheduler::schedule '%s': %s is null; ignored", key.c_str(),
                  target ? "the callback" : "the target");
        return;
    }
    if (interval < 0.f) interval = 0.f;
    if (delay < 0.f) delay = 0.f;
    TargetRecord& record = recordFor(target);
    record.paused = paused;
    auto it = record.timers.find(key);
    if (it != record.timers.end()) {
        it->second->interval = interval;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->callback = std::move(callback);
    timer->target = target;
    timer->ref = ref;
    timer->record = &record;
    timer->key = key;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->useDelay = delay > 0.f;
    record.timers.emplace(key, timer.get());
    timers.push_back(std::move(timer));
}

void Scheduler::Impl::fire(Timer& timer, float dt) {
    timer.elapsed += dt;
    unsigned firedThisFrame = 0;
    while (!timer.removed && firedThisFrame < kMaxFiresPerFrame) {
        if (firedThisFrame > 0 && timer.record->paused) break;  // paused by its own callback
        float due = timer.useDelay ? timer.delay : timer.interval;
        if (due <= 0.f && firedThisFrame > 0) break;  // interval 0: once per frame
        if (timer.elapsed + kTimeEpsilon < due) break;
        float covered = due > 0.f ? due : timer.elapsed;
        // Reduced rather than reset, so a 1 s timer keeps to whole seconds of game time; the
        // tolerance may leave a tiny negative remainder, which is the point: no drift.
        timer.elapsed = due > 0.f ? timer.elapsed - due : 0.f;
        timer.useDelay = false;
        ++timer.fires;
        ++firedThisFrame;
        bool last = timer.repeat != REPEAT_FOREVER && timer.fires > timer.repeat;
        RefPtr<Ref> hold(timer.ref);
        // A finished timer is forgotten before its last call, so that the callback can schedule
        // the same key again (a one-shot that re-arms itself).
        if (last) removeTimer(&timer);
        timer.callback(covered);
    }
    // A frame so long that the cap was hit: drop the backlog instead of catching up later.
    if (firedThisFrame == kMaxFiresPerFrame && !timer.removed) timer.elapsed = 0.f;
}

void Scheduler::Impl::compact() {
    if (!dirty || updating) return;
    dirty = false;
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<std::unique_ptr<UpdateEntry>> liveUpdates;
    std::vector<std::unique_ptr<Timer>> liveTimers;
    liveUpdates.reserve(updates.size());
    liveTimers.reserve(timers.size());
    for (auto& e : updates) (e->removed ? deadUpdates : liveUpdates).push_back(std::move(e));
    for (auto& t : timers) (t->removed ? deadTimers : liveTimers).push_back(std::move(t));
    updates.swap(liveUpdates);
    timers.swap(liveTimers);
    // deadTimers (and their captured objects) go here, with the vectors already consistent.
}

// --- Public interface ---

Scheduler::Scheduler() : m_impl(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    if (!target) {
        ENG_ERROR("Scheduler::scheduleUpdate with a null node; ignored");
        return;
    }
    Impl::TargetRecord& record = m_impl->recordFor(target);
    record.paused = paused;
    if (record.update) return;
    auto entry = std::make_unique<Impl::UpdateEntry>();
    entry->target = target;
    entry->record = &record;
    record.update = entry.get();
    m_impl->updates.push_back(std::move(entry));
}

void Scheduler::unscheduleUpdate(Node* target) {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    if (!record || !record->update) return;
    m_impl->removeUpdate(record->update, target);
    m_impl->compact();
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    m_impl->scheduleTimer(std::move(callback), target, nullptr, interval, repeat, delay, paused,
                          key);
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    m_impl->scheduleTimer(std::move(callback), static_cast<void*>(target), target, interval, repeat,
                          delay, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    if (!record) return;
    auto it = record->timers.find(key);
    if (it == record->timers.end()) return;
    m_impl->removeTimer(it->second);
    m_impl->compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    return record && record->timers.count(key) > 0;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    if (!record) return;
    for (auto& [key, timer] : record->timers) timer->removed = true;
    if (record->update) record->update->removed = true;
    m_impl->records.erase(target);
    m_impl->dirty = true;
    m_impl->compact();
}

void Scheduler::pauseTarget(void* target) {
    if (Impl::TargetRecord* record = m_impl->findRecord(target)) record->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (Impl::TargetRecord* record = m_impl->findRecord(target)) record->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    return record && record->paused;
}

void Scheduler::update(float dt) {
    Impl& impl = *m_impl;
    impl.updating = true;
    // Entries appended while stepping are not reached: they start with the next frame. Both
    // counts are taken first, so a one-shot scheduled from a frame update does not count the
    // frame it was scheduled in (a 0.2 s window opened by a cut closes 12 frames later).
    const size_t updateCount = impl.updates.size();
    const size_t timerCount = impl.timers.size();
    for (size_t i = 0; i < updateCount; ++i) {
        Impl::UpdateEntry& entry = *impl.updates[i];
        if (entry.removed || entry.record->paused) continue;
        // Held while it runs: an update that removes its own node finishes on a live object.
        RefPtr<Node> hold(entry.target);
        entry.target->update(dt);
    }
    for (size_t i = 0; i < timerCount; ++i) {
        Impl::Timer& timer = *impl.timers[i];
        if (timer.removed || timer.record->paused) continue;
        impl.fire(timer, dt);
    }
    impl.updating = false;
    impl.compact();
}

}  // namespace eng
