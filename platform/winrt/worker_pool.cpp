// The layer's own threads, on which asynchronous operations run and complete.
#include "worker_pool.h"

#include "apartment.h"
#include "async.h"
#include "hresult.h"

#include "base/worker_pool.h"

namespace winrt {
namespace {

constexpr std::uint32_t ERROR_TOO_MANY_TCBS = 155;
constexpr std::u16string_view no_thread =
    u"The system refused to start a worker thread for the operation.";

base::WorkerPool& pool() {
    // Never destroyed: a worker may still be running a job when the process exits; the
    // workers live as long as the process, and exit does not wait for a blocked job. Every
    // worker joins the multi-threaded apartment before its first job.
    static auto* instance = new base::WorkerPool([] { join_multithreaded_apartment(); });
    return *instance;
}

} // namespace

void set_thread_starter(StartThread start) {
    pool().set_thread_starter(start);
}

HRESULT queue_work(std::function<void()> job) {
    return catch_hresult([&]() -> HRESULT {
        auto queued = pool().push(std::move(job));
        if (!queued) {
            switch (queued.error()) {
            case base::PoolError::NoThread:
                return report_error(HRESULT_FROM_WIN32(ERROR_TOO_MANY_TCBS), no_thread);
            case base::PoolError::NoMemory:
                break;
            }
            return report_error(E_OUTOFMEMORY);
        }
        return S_OK;
    });
}

} // namespace winrt
