// Index: entries and timers / compaction / public interface.
// Scheduler: frame updates and timers.
//
// Entries live in two vectors in order of scheduling (frame updates, timers) and are looked up
// through one record per target. Removal only marks an entry, so a callback that unschedules
// itself (or anything else) never destroys the function that is executing, and an entry marked
// removed is never called again. The vectors are compacted at the end of a step, and outside a
// step only once marked entries are half of a vector: removing n nodes one by one costs O(n),
// not O(n) each. A callback removed outside a step is destroyed at once all the same, so what
// it captured goes when it is unscheduled.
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

// --- Entries and timers ---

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
        uint64_t frame = 0;  // the frame it was scheduled in: it first counts time in the next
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
    size_t removedUpdates = 0;  // entries marked removed, still in the vectors
    size_t removedTimers = 0;
    std::vector<std::unique_ptr<UpdateEntry>> spareUpdates;  // empty; room kept for compact()
    std::vector<std::unique_ptr<Timer>> spareTimers;
    uint64_t frame = 1;  // the current frame; see beginFrame()
    // True when update() has run since the last beginFrame(); true at first, so that what
    // was scheduled before the first step counts in it.
    bool steppedThisFrame = true;

    TargetRecord& recordFor(const void* target) { return records[target]; }
    TargetRecord* findRecord(const void* target) {
        auto it = records.find(target);
        return it == records.end() ? nullptr : &it->second;
    }
    void forgetIfEmpty(const void* target) {
        auto it = records.find(target);
        if (it != records.end() && it->second.empty()) records.erase(it);
    }
    // Marks the timer removed. Outside a step its callback is handed to `dead`, for the caller
    // to destroy once the bookkeeping is consistent (a captured object's destructor may call
    // back into the scheduler); inside one it stays until the step's compaction.
    void markRemoved(Timer* timer, std::vector<Callback>& dead) {
        timer->removed = true;
        ++removedTimers;
        if (!updating) dead.push_back(std::move(timer->callback));
    }
    void removeTimer(Timer* timer, std::vector<Callback>& dead) {
        markRemoved(timer, dead);
        timer->record->timers.erase(timer->key);
        forgetIfEmpty(timer->target);
    }
    void removeUpdate(UpdateEntry* entry, const void* target) {
        entry->removed = true;
        ++removedUpdates;
        entry->record->update = nullptr;
        forgetIfEmpty(target);
    }
    void scheduleTimer(Callback callback, void* target, Ref* ref, float interval, unsigned repeat,
                       float delay, bool paused, const std::string& key);
    void fire(Timer& timer, float dt);
    // Drops removed entries: always at the end of a step (`force`), otherwise once they are
    // half of their vector. Their callbacks are destroyed last, after the vectors are
    // consistent again: a captured object's destructor may call back into the scheduler.
    void compact(bool force);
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
    timer->frame = frame;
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
        // the same key again (a one-shot that re-arms itself). Inside a step nothing lands in
        // `dead`: the callback stays until the step's compaction.
        std::vector<Callback> dead;
        if (last) removeTimer(&timer, dead);
        timer.callback(covered);
    }
    // A frame so long that the cap was hit: drop the backlog instead of catching up later.
    if (firedThisFrame == kMaxFiresPerFrame && !timer.removed) timer.elapsed = 0.f;
}

// --- Compaction ---

namespace {
// Moves the entries marked removed out of `entries` (keeping the order of the rest) into `dead`.
template <typename Entry>
void splitRemoved(std::vector<std::unique_ptr<Entry>>& entries,
                  std::vector<std::unique_ptr<Entry>>& dead) {
    std::erase_if(entries, [&](std::unique_ptr<Entry>& entry) {
        if (!entry->removed) return false;
        dead.push_back(std::move(entry));
        return true;
    });
}
}  // namespace

void Scheduler::Impl::compact(bool force) {
    if (updating) return;
    // The lists of the dead reuse the room of the last compaction: growing a list of 50,000
    // afresh each time asks the allocator for ever larger blocks, and glibc sorts every small
    // block freed so far before it hands out a large one.
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<Timer>> deadTimers;
    deadUpdates.swap(spareUpdates);
    deadTimers.swap(spareTimers);
    if (removedUpdates > 0 && (force || removedUpdates * 2 > updates.size())) {
        splitRemoved(updates, deadUpdates);
        removedUpdates = 0;
    }
    if (removedTimers > 0 && (force || removedTimers * 2 > timers.size())) {
        splitRemoved(timers, deadTimers);
        removedTimers = 0;
    }
    // The dead (and their captured objects) go here, with the vectors already consistent; a
    // destructor that comes back here finds no spare room and makes its own.
    deadUpdates.clear();
    deadTimers.clear();
    if (spareUpdates.capacity() < deadUpdates.capacity()) spareUpdates.swap(deadUpdates);
    if (spareTimers.capacity() < deadTimers.capacity()) spareTimers.swap(deadTimers);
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
    m_impl->compact(false);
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
    std::vector<Callback> dead;
    m_impl->removeTimer(it->second, dead);
    m_impl->compact(false);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    return record && record->timers.count(key) > 0;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl::TargetRecord* record = m_impl->findRecord(target);
    if (!record) return;
    std::vector<Callback> dead;
    for (auto& [key, timer] : record->timers) m_impl->markRemoved(timer, dead);
    if (record->update) {
        record->update->removed = true;
        ++m_impl->removedUpdates;
    }
    m_impl->records.erase(target);
    m_impl->compact(false);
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

void Scheduler::beginFrame() {
    ++m_impl->frame;
    m_impl->steppedThisFrame = false;
}

void Scheduler::update(float dt) {
    Impl& impl = *m_impl;
    // Called again with no beginFrame() in between (a caller that only steps): each step is a
    // frame of its own.
    if (impl.steppedThisFrame) ++impl.frame;
    impl.steppedThisFrame = true;
    impl.updating = true;
    // Frame updates appended while stepping are not reached: they start with the next frame.
    // Timers scheduled in this frame, before the step (touch handlers, buttons, observers,
    // completions) or during it (frame updates, other timers), do not count this frame's time:
    // a 1.5 s banner opened by lifting the finger lives 90 frames, as one opened by a cut does.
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
        if (timer.removed || timer.record->paused || timer.frame == impl.frame) continue;
        impl.fire(timer, dt);
    }
    impl.updating = false;
    impl.compact(true);
}

}  // namespace eng
