// The one thread-safe hand-over from worker threads to the main thread.
//
// Two kinds of background work hand their completions over here:
//   - Work a frame may wait for (image decodes, through WorkerPool::submit): the main thread
//     takes a place in the queue when the job starts (reserve()) and the worker fills it with
//     the completion (fill()). Completions run in the order their places were taken, whatever
//     order the workers finish in. A headless run waits for them before each frame
//     (waitForFrameJobs()), so a job started on one frame completes on the next whatever the
//     machine's speed or load; in a window nothing waits and a filled place runs at the first
//     drain after it was filled.
//   - Work on wall time that no frame waits for (HTTP exchanges): the job calls beginJob() when
//     it is started on the main thread, posts its completion with post(), and calls endJob()
//     after that post.
// The director drains the queue at the start of every frame, so every completion runs on the
// main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    void post(std::function<void()> task);
    // Runs every task posted and every place filled so far, in queue order (what is posted or
    // filled while draining waits for the next drain; a place not yet filled keeps its spot).
    // Returns how many ran. Main thread only.
    size_t drain();

    // A place for the completion of a job a frame may wait for. Main thread only.
    using Place = uint64_t;
    Place reserve();
    // Any thread, once per place.
    void fill(Place place, std::function<void()> completion);
    // Blocks until every place reserved so far is filled: the next drain runs them all.
    void waitForFrameJobs();

    void beginJob();
    void endJob();
    // Jobs of both kinds not finished yet.
    size_t jobsInFlight() const;
    // Blocks until no background job of either kind is in flight; their completions are queued
    // by then.
    void waitIdle();

private:
    struct Entry {
        Place place = 0;  // 0 for a task posted whole
        bool ready = false;
        std::function<void()> task;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    Place m_lastPlace = 0;
    size_t m_unfilled = 0;  // places reserved and not yet filled
    size_t m_jobs = 0;      // wall-time jobs in flight
};

}  // namespace eng
