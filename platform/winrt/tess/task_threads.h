#pragma once

// Long-lived threads that run the pieces of recognitions. A picture is cut into pieces that are
// recognised at the same time; running them on threads that outlive one picture, rather than
// on fresh ones, keeps the memory the allocator hands each thread from spreading over ever new
// arenas, and the fixed number of threads bounds how many pieces run at once over all calls.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace winrt::tess {

class TaskThreads {
public:
    explicit TaskThreads(std::size_t count);
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;
    // Lets the queued tasks finish, then ends the threads.
    ~TaskThreads();

    // Runs every task, on the threads in the order given as they come free, and returns when
    // all have ended. The tasks must not throw. Tasks run here, one after another, when no
    // thread can be started at all.
    void run_all(std::vector<std::function<void()>> tasks);

    // How many threads have been started.
    std::size_t started() const;

private:
    struct Batch {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = 0;
    };
    struct Task {
        std::function<void()> run;
        Batch* batch;
    };

    void serve();

    const std::size_t count_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace winrt::tess
