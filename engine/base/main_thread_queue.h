// The one thread-safe hand-over from worker threads to the main thread.
//
// A background job (image decode, HTTP exchange) calls beginJob() when it is started on the main
// thread, posts its completion with post(), and calls endJob() after that post. The director
// drains the queue at the start of every frame, so every completion runs on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    void post(std::function<void()> task);
    // Runs every task posted so far (tasks posted while draining wait for the next drain).
    // Returns how many ran. Main thread only.
    size_t drain();

    void beginJob();
    void endJob();
    size_t jobsInFlight() const;
    // Blocks until no background job is in flight; their completions are queued by then.
    void waitIdle();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    size_t m_jobs = 0;
};

}  // namespace eng
