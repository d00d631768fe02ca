#include "worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace base {
namespace {

// The workers are detached: they live until the process ends, and exit does not wait for a
// job that blocks.
void start_detached(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

} // namespace

WorkerPool::WorkerPool(std::function<void()> worker_setup)
    : size_(std::max(4u, std::thread::hardware_concurrency())),
      worker_setup_(std::move(worker_setup)), start_thread_(start_detached) {}

void WorkerPool::set_thread_starter(StartThread start) noexcept {
    start_thread_ = start ? start : start_detached;
}

Result<void, PoolError> WorkerPool::push(std::function<void()> job) noexcept {
    try {
        std::lock_guard lock(mutex_);
        while (workers_ < size_) {
            try {
                start_thread_.load()([this] { work(); });
                ++workers_;
            } catch (const std::system_error&) {
                break;
            }
        }
        if (workers_ == 0) {
            return std::unexpected(PoolError::NoThread);
        }
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return {};
    } catch (const std::bad_alloc&) {
        return std::unexpected(PoolError::NoMemory);
    }
}

void WorkerPool::work() {
    if (worker_setup_) {
        worker_setup_();
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // An exception that escapes a job stays on its worker: it is logged, and the worker
        // goes on with the next job.
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "task failed with an unknown exception\n");
        }
    }
}

} // namespace base
