// The layer's own threads, on which asynchronous operations run and complete.
#include "apartment.h"
#include "async.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace winrt {
namespace {

class WorkerPool {
public:
    WorkerPool() {
        // The workers live as long as the process; exit does not wait for a blocked job. When
        // the system refuses a thread the pool makes do with those it has: with none at all the
        // refusal reaches the caller, and no worker is left holding a pool that never was.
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

    void push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    void work() {
        join_multithreaded_apartment();
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

} // namespace

bool queue_work(std::function<void()> job) {
    try {
        // Never destroyed: a worker may still be running a job when the process exits.
        static WorkerPool* pool = new WorkerPool();
        pool->push(std::move(job));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace winrt
