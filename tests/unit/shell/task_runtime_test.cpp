#include "shell/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <vector>

namespace {

TEST(TaskRuntime, RunsBlockingTasksSideBySide) {
    // Each task waits until all of them have started: this only ends if they run at once.
    constexpr int kTasks = 4;
    std::latch all_started(kTasks);
    std::atomic<int> finished = 0;
    std::vector<shell::JoinHandle> handles;
    for (int i = 0; i < kTasks; ++i) {
        handles.push_back(shell::spawn([&] {
            all_started.arrive_and_wait();
            ++finished;
        }));
    }
    for (auto& h : handles) {
        h.join();
    }
    EXPECT_EQ(finished.load(), kTasks);
}

TEST(TaskRuntime, AnExceptionStaysOnItsWorkerAndTheRuntimeGoesOn) {
    shell::spawn([] { throw std::runtime_error("boom"); }).join();
    std::atomic<bool> ran = false;
    shell::spawn([&] { ran = true; }).join();
    EXPECT_TRUE(ran.load());
}

TEST(TaskRuntime, DroppingTheHandleNeitherWaitsNorCancels) {
    // The task cannot end before the handle is gone, so a handle that waited would never let
    // the test past its scope.
    std::latch handle_dropped(1);
    std::latch task_done(1);
    std::atomic<bool> ran = false;
    {
        auto dropped = shell::spawn([&] {
            handle_dropped.wait();
            ran = true;
            task_done.count_down();
        });
    }
    handle_dropped.count_down();
    task_done.wait();
    EXPECT_TRUE(ran.load());
}

} // namespace
