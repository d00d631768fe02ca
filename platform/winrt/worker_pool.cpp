// The layer's own threads, on which asynchronous operations run and complete.
#include "worker_pool.h"

#include "apartment.h"
#include "async.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace winrt {
namespace {

constexpr std::uint32_t ERROR_TOO_MANY_TCBS = 155;
constexpr std::u16string_view no_thread =
    u"The system refused to start a worker thread for the operation.";

void start_detached(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::atomic<StartThread> thread_starter{start_detached};

class WorkerPool {
public:
    // Queues the job. Workers are started on demand up to the pool's size: when the system
    // refuses a thread the pool makes do with those it has and tries again on a later call, so
    // a refusal lasts only as long as its cause. With no worker at all the job is not queued.
    HRESULT push(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        while (workers_ < size_) {
            try {
                thread_starter.load()([this] { work(); });
                ++workers_;
            } catch (const std::system_error&) {
                break;
            }
        }
        if (workers_ == 0) {
            return report_error(HRESULT_FROM_WIN32(ERROR_TOO_MANY_TCBS), no_thread);
        }
        jobs_.push_back(std::move(job));
        ready_.notify_one();
        return S_OK;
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

    const unsigned size_ = std::max(4u, std::thread::hardware_concurrency());
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    unsigned workers_ = 0;
};

} // namespace

void set_thread_starter(StartThread start) {
    thread_starter = start ? start : start_detached;
}

HRESULT queue_work(std::function<void()> job) {
    try {
        // Never destroyed: a worker may still be running a job when the process exits; the
        // workers live as long as the process, and exit does not wait for a blocked job.
        static WorkerPool* pool = new WorkerPool();
        return pool->push(std::move(job));
    } catch (const std::bad_alloc&) {
        return report_error(E_OUTOFMEMORY);
    } catch (...) {
        return report_error(E_FAIL);
    }
}

} // namespace winrt
