/*
 * Callers put batches of tasks on one shared queue and sleep until their own batch has counted
 * down to zero. Worker threads take tasks from the front, run them unlocked and report to the
 * batch. One mutex guards the queue, the threads and the stop flag; each batch guards its own
 * count.
 */
#include "task_threads.h"

#include <system_error>
#include <utility>

namespace winrt::tess {

TaskThreads::TaskThreads(std::size_t count) : count_(count == 0 ? 1 : count) {}

TaskThreads::~TaskThreads() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker about to sleep cannot miss the wake-up.
        stopping_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

std::size_t TaskThreads::started() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void TaskThreads::run_all(std::vector<std::function<void()>> tasks) {
    if (tasks.empty()) {
        return;
    }
    Batch batch;
    batch.left = tasks.size();
    bool have_threads = false;
    {
        std::lock_guard lock(mutex_);
        // Threads are started as work first needs them, up to the fixed number.
        while (threads_.size() < count_ && threads_.size() < queue_.size() + tasks.size()) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // Threads already started, if any, do the work.
                break;
            }
        }
        have_threads = !threads_.empty();
        if (have_threads) {
            for (auto& task : tasks) {
                queue_.push_back({std::move(task), &batch});
            }
        }
    }
    if (!have_threads) {
        for (auto& task : tasks) {
            task();
        }
        return;
    }
    queued_.notify_all();
    std::unique_lock lock(batch.mutex);
    // Queued tasks point to the batch on this stack frame, so it must outlast them.
    batch.done.wait(lock, [&] { return batch.left == 0; });
}

void TaskThreads::serve() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // An empty queue here means stopping, so workers leave only once it is drained.
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task.run();
        // The caller's batch lives until its count reaches zero, so it is told under the
        // batch's own lock and not touched after that.
        std::lock_guard lock(task.batch->mutex);
        if (--task.batch->left == 0) {
            task.batch->done.notify_all();
        }
    }
}

} // namespace winrt::tess
