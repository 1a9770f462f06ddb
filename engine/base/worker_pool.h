// WorkerPool: runs jobs away from the caller, for background work whose result goes back to the
// main thread through MainThreadQueue (image decodes).
//
// With threads (the desktop build) a fixed number of worker threads take the jobs in the order
// they came; they are started with the first job and live as long as the process. Without
// threads (the web build) a job runs on the main thread at the next drain of the
// MainThreadQueue, never inside run(): callers see the same order of events either way.
#pragma once

#include <functional>
#include <memory>

namespace eng {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job and returns at once.
    void run(std::function<void()> job);

    // The work runs on a worker; the completion it returns runs on the main thread, from the
    // MainThreadQueue, in the place taken there now: completions of submitted work come in the
    // order it was submitted, and a headless frame waits for them (MainThreadQueue). Main thread
    // only.
    using Completion = std::function<void()>;
    void submit(std::function<Completion()> work);

private:
    struct Impl;
    // Never freed while workers may still hold it: the pool outlives nothing it runs.
    std::shared_ptr<Impl> m_impl;
};

}  // namespace eng
