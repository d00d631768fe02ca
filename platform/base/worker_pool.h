// A pool of worker threads, started on demand, that runs queued jobs; the shell's task runtime
// and the runtime layer's asynchronous operations each keep one.
#pragma once

#include "result.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace base {

// How a pool starts one worker thread running `body`; it throws std::system_error when the
// system refuses the thread.
using StartThread = void (*)(std::function<void()> body);

enum class PoolError {
    // No worker runs and the system refused to start one.
    NoThread,
    // The job could not be stored.
    NoMemory,
};

class WorkerPool {
public:
    // `worker_setup` runs first on each new worker, before its first job.
    explicit WorkerPool(std::function<void()> worker_setup = {});
    // The workers keep using the pool, so it must outlive them: keep it for the life of the
    // process.
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job. Workers are started on demand up to the pool's size: when the system
    // refuses a thread the pool makes do with those it has and tries again on a later call, so
    // a refusal lasts only as long as its cause. With no worker at all the job is not queued.
    // Never throws: on failure the job has been destroyed.
    Result<void, PoolError> push(std::function<void()> job) noexcept;

    // Replaces how the pool starts its threads, so that tests can make the system refuse them;
    // null restores the default.
    void set_thread_starter(StartThread start) noexcept;

private:
    void work();

    const unsigned size_;
    const std::function<void()> worker_setup_;
    std::atomic<StartThread> start_thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    unsigned workers_ = 0;
};

} // namespace base
