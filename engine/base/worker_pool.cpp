/*
 * Runs queued jobs on detached threads and routes the completions of submitted work through
 * MainThreadQueue. The first run() starts the threads; each then loops forever, sleeping until the
 * shared queue has a job.
 */
#include "engine/base/worker_pool.h"

#include "engine/base/main_thread_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

struct WorkerPool::Impl {
    int threads = 1;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool started = false;

    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                // The predicate handles spurious wake-ups and jobs queued before this thread began
                // waiting.
                ready.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with the mutex released, so other workers can take jobs and a job may itself
            // call run().
            job();
        }
    }
};

WorkerPool::WorkerPool(int threads) : m_impl(std::make_shared<Impl>()) {
    m_impl->threads = threads < 1 ? 1 : threads;
}

// The workers keep the shared state alive; they are detached and end with the process.
WorkerPool::~WorkerPool() = default;

void WorkerPool::run(std::function<void()> job) {
    bool start = false;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->jobs.push_back(std::move(job));
        // Read and set under the mutex, so concurrent first calls start one set of threads.
        start = !m_impl->started;
        m_impl->started = true;
    }
    if (start) {
        for (int i = 0; i < m_impl->threads; ++i)
            std::thread([impl = m_impl] { impl->loop(); }).detach();
    }
    m_impl->ready.notify_one();
}

void WorkerPool::submit(std::function<Completion()> work) {
    const MainThreadQueue::Place place = MainThreadQueue::getInstance().reserve();
    run([work = std::move(work), place] { MainThreadQueue::getInstance().fill(place, work()); });
}

}  // namespace eng
