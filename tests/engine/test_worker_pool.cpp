// Work submitted to a WorkerPool hands its completion back through the MainThreadQueue in the
// place it took when it was submitted: a headless frame that waits for the work sees every
// completion in submission order, whichever worker finished first, while a window's drain never
// waits and runs what is ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/main_thread_queue.h"
#include "engine/base/worker_pool.h"
#include "tests/support/test_world.h"

namespace {

using eng::MainThreadQueue;
using eng::WorkerPool;

class WorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::ResetWorld(); }
    void TearDown() override {
        release();  // a test that failed early must not leave a worker held
        test_support::ResetWorld();
    }

    static MainThreadQueue& queue() { return MainThreadQueue::getInstance(); }

    // "slow" is held on its worker until release(); "posted" goes straight into the queue;
    // "fast" finishes at once, on the other worker.
    void submitSlowPostedFast() {
        std::shared_future<void> held = m_release.get_future().share();
        m_pool.submit([this, held]() -> WorkerPool::Completion {
            held.wait();
            return [this] { m_ran.push_back("slow"); };
        });
        queue().post([this] { m_ran.push_back("posted"); });
        m_pool.submit(
            [this]() -> WorkerPool::Completion { return [this] { m_ran.push_back("fast"); }; });
    }
    // Returns once only the slow work is still out.
    static void waitForFastOnly() {
        while (queue().jobsInFlight() > 1) std::this_thread::yield();
    }
    void release() {
        if (m_released) return;
        m_released = true;
        m_release.set_value();
    }

    WorkerPool m_pool{2};
    std::promise<void> m_release;
    bool m_released = false;
    std::vector<std::string> m_ran;
};

TEST_F(WorkerPoolTest, AFrameThatWaitsRunsCompletionsInSubmissionOrderWhateverFinishedFirst) {
    submitSlowPostedFast();
    // The slow work is let go only after the fast one has handed in its completion.
    std::thread releaser([this] {
        waitForFastOnly();
        release();
    });
    queue().waitForFrameJobs();
    releaser.join();
    EXPECT_EQ(queue().drain(), 3u);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"slow", "posted", "fast"}));
}

TEST_F(WorkerPoolTest, ADrainThatDoesNotWaitRunsWhatIsReadyAndKeepsThePlaceOfTheRest) {
    submitSlowPostedFast();
    waitForFastOnly();
    EXPECT_EQ(queue().drain(), 2u);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"posted", "fast"}));
    EXPECT_EQ(queue().jobsInFlight(), 1u) << "the slow work still counts as in flight";

    release();
    queue().waitForFrameJobs();
    EXPECT_EQ(queue().drain(), 1u);
    EXPECT_EQ(m_ran, (std::vector<std::string>{"posted", "fast", "slow"}));
    EXPECT_EQ(queue().jobsInFlight(), 0u);
}

// Work submitted from a completion is waited for by the next frame, not the one running it:
// a chain of loads advances one step per frame.
TEST_F(WorkerPoolTest, WorkSubmittedWhileDrainingCompletesAtTheNextDrain) {
    m_pool.submit([this]() -> WorkerPool::Completion {
        return [this] {
            m_ran.push_back("first");
            m_pool.submit([this]() -> WorkerPool::Completion {
                return [this] { m_ran.push_back("second"); };
            });
        };
    });
    for (size_t frame = 1; frame <= 3; ++frame) {
        queue().waitForFrameJobs();
        queue().drain();
        EXPECT_EQ(m_ran.size(), std::min<size_t>(frame, 2)) << "frame " << frame;
    }
    EXPECT_EQ(m_ran, (std::vector<std::string>{"first", "second"}));
}

// A time request stays on wall time: no frame waits for it, only waitIdle does.
TEST_F(WorkerPoolTest, FramesDoNotWaitForWallTimeJobs) {
    queue().beginJob();
    queue().waitForFrameJobs();  // returns at once
    EXPECT_EQ(queue().jobsInFlight(), 1u);
    std::thread answer([] {
        queue().post([] {});
        queue().endJob();
    });
    queue().waitIdle();
    answer.join();
    EXPECT_EQ(queue().jobsInFlight(), 0u);
    EXPECT_EQ(queue().drain(), 1u);
}

}  // namespace
