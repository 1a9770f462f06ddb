/*
 * Moves finished work to the main thread through a locked queue, while a separate job count under
 * the same mutex tells waitIdle() when to return.
 */
#include "engine/base/main_thread_queue.h"

namespace eng {

MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole batch lets tasks run without the lock, so a task may itself call post()
        // without deadlocking.
        ready.swap(m_tasks);
    }
    for (auto& task : ready) task();
    return ready.size();
}

void MainThreadQueue::beginJob() {
    std::lock_guard lock(m_mutex);
    ++m_jobs;
}

void MainThreadQueue::endJob() {
    std::lock_guard lock(m_mutex);
    if (m_jobs > 0) --m_jobs;
    if (m_jobs == 0) m_idle.notify_all();
}

size_t MainThreadQueue::jobsInFlight() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

void MainThreadQueue::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs == 0; });
}

}  // namespace eng
