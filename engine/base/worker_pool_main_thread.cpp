// WorkerPool for builds without threads: the job itself goes through the main thread's queue.
#include "engine/base/main_thread_queue.h"
#include "engine/base/worker_pool.h"

namespace eng {

struct WorkerPool::Impl {};

WorkerPool::WorkerPool(int) {}
WorkerPool::~WorkerPool() = default;

void WorkerPool::run(std::function<void()> job) {
    MainThreadQueue::getInstance().post(std::move(job));
}

// The work runs at the next drain and its completion at the one after, as with threads; no
// place is taken, since nothing here could fill one while a frame waited for it.
void WorkerPool::submit(std::function<Completion()> work) {
    run([work = std::move(work)] { MainThreadQueue::getInstance().post(work()); });
}

}  // namespace eng
