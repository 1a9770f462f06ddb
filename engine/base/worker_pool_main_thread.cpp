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

}  // namespace eng
