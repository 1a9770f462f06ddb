#include "engine/base/main_thread_queue.h"

#include <vector>

namespace eng {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({0, true, std::move(task)});
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(m_mutex);
        // Most frames find nothing: they take nothing and make nothing.
        if (m_entries.empty()) return 0;
        // Ready entries leave; places still open move up, keeping their order.
        auto kept = m_entries.begin();
        for (Entry& entry : m_entries) {
            if (entry.ready)
                ready.push_back(std::move(entry.task));
            else if (&*kept == &entry)
                ++kept;
            else
                *kept++ = std::move(entry);
        }
        m_entries.erase(kept, m_entries.end());
    }
    for (auto& task : ready) {
        if (task) task();
    }
    return ready.size();
}

MainThreadQueue::Place MainThreadQueue::reserve() {
    std::lock_guard lock(m_mutex);
    const Place place = ++m_lastPlace;
    m_entries.push_back({place, false, {}});
    ++m_unfilled;
    return place;
}

void MainThreadQueue::fill(Place place, std::function<void()> completion) {
    std::lock_guard lock(m_mutex);
    // Places are taken in order and leave only when they have run, so the open ones are few
    // and near the front.
    for (Entry& entry : m_entries) {
        if (entry.place != place) continue;
        if (entry.ready) return;  // filled already: the first completion stands
        entry.task = std::move(completion);
        entry.ready = true;
        --m_unfilled;
        m_changed.notify_all();
        return;
    }
}

void MainThreadQueue::waitForFrameJobs() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_unfilled == 0; });
}

void MainThreadQueue::beginJob() {
    std::lock_guard lock(m_mutex);
    ++m_jobs;
}

void MainThreadQueue::endJob() {
    std::lock_guard lock(m_mutex);
    if (m_jobs > 0) --m_jobs;
    if (m_jobs == 0) m_changed.notify_all();
}

size_t MainThreadQueue::jobsInFlight() const {
    std::lock_guard lock(m_mutex);
    return m_jobs + m_unfilled;
}

void MainThreadQueue::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs == 0 && m_unfilled == 0; });
}

}  // namespace eng
