/*
 * Implements manual-reset events with a mutex, a condition variable and a flag, plus the thread's
 * last-error code. A set event stays signalled through any number of waits until ResetEvent clears
 * it. The handle owns one reference and calls that hold a Use add their own, so the object is
 * deleted by whichever lets go last.
 */
#include "event.h"

#include "com.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace winrt {

struct EventObject {
    std::atomic<std::uint32_t> refs{1};
    std::mutex mutex;
    std::condition_variable changed;
    bool signalled = false;
};

namespace {

thread_local std::uint32_t last_error = 0;

// Holds the event alive for the length of one call.
class Use {
public:
    explicit Use(HANDLE e) : e_(e) { e_->refs.fetch_add(1, std::memory_order_relaxed); }
    ~Use() {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference.
        if (e_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete e_;
        }
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    HANDLE e_;
};

} // namespace

HANDLE CreateEventW(void* /*security*/, bool manual_reset, bool initial_state,
                    const char16_t* name) {
    // Auto-reset and named events are refused, because a wait here never clears the flag and there
    // is no lookup by name.
    if (!manual_reset || name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* e = new (std::nothrow) EventObject;
    if (!e) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    e->signalled = initial_state;
    return e;
}

bool SetEvent(HANDLE event) {
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A woken waiter may close the handle before notify_all has finished; this reference keeps the
    // condition variable alive until then.
    Use use(event);
    {
        std::lock_guard lock(event->mutex);
        event->signalled = true;
    }
    event->changed.notify_all();
    return true;
}

bool ResetEvent(HANDLE event) {
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::lock_guard lock(event->mutex);
    event->signalled = false;
    return true;
}

std::uint32_t WaitForSingleObject(HANDLE event, std::uint32_t milliseconds) {
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    Use use(event);
    // Declared after `use`, so the mutex is unlocked before the reference is dropped, which may
    // delete the event.
    std::unique_lock lock(event->mutex);
    if (milliseconds == INFINITE) {
        event->changed.wait(lock, [event] { return event->signalled; });
        return WAIT_OBJECT_0;
    }
    // The predicate absorbs spurious wakeups, and a timeout of 0 just tests the flag.
    const bool signalled = event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                                   [event] { return event->signalled; });
    return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool CloseHandle(HANDLE event) {
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete event;
    }
    return true;
}

std::uint32_t GetLastError() {
    return last_error;
}
void SetLastError(std::uint32_t code) {
    last_error = code;
}

} // namespace winrt
