#include "task_runtime.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace shell {
namespace {

struct Job {
    Task task;
    std::promise<void> done;
};

class Pool {
public:
    // The workers live until the process ends; they are detached so that exit does not wait for
    // a task that blocks. When the system refuses a thread the pool makes do with the workers it
    // has; with none at all, the refusal reaches the caller.
    Pool() {
        const unsigned count = std::max(4u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            try {
                std::thread([this] { work(); }).detach();
            } catch (const std::system_error&) {
                if (i == 0) {
                    throw;
                }
                break;
            }
        }
    }

    std::shared_future<void> push(Task task) {
        Job job{std::move(task), {}};
        auto done = job.done.get_future().share();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        ready_.notify_one();
        return done;
    }

private:
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty(); });
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            try {
                job.task();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "task failed: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "task failed with an unknown exception\n");
            }
            // Release what the task owns before telling waiters that it has ended.
            job.task = nullptr;
            job.done.set_value();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
};

Pool& pool() {
    // Never destroyed: workers may still be blocked in a task when the process exits.
    static Pool* instance = new Pool();
    return *instance;
}

} // namespace

JoinHandle spawn(Task task) {
    return JoinHandle(pool().push(std::move(task)));
}

} // namespace shell
