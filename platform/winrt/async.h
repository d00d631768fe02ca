// Asynchronous operations: one state machine (started, then completed, error or cancelled, then
// closed) whose outcome is set once, from one of the layer's worker threads, and read by the
// caller through IAsyncInfo and GetResults.
#pragma once

#include "com.h"
#include "error_info.h"
#include "hresult.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace winrt {

enum class AsyncStatus : std::int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

struct IAsyncInfo : IUnknown {
    static constexpr GUID iid{0x00000036, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT get_Id(std::uint32_t* id) noexcept = 0;
    virtual HRESULT get_Status(AsyncStatus* status) noexcept = 0;
    virtual HRESULT get_ErrorCode(HRESULT* code) noexcept = 0;
    virtual HRESULT Cancel() noexcept = 0;
    virtual HRESULT Close() noexcept = 0;
};

template <class T> struct IAsyncOperation;

constexpr GUID async_operation_base_iid{
    0x9FC2B0BB, 0xE446, 0x44E2, {0xAA, 0x61, 0x9C, 0xAB, 0x8F, 0x63, 0x6A, 0xF2}};
constexpr GUID async_handler_base_iid{
    0xFCDCF02C, 0xE5D8, 0x4478, {0x91, 0x5A, 0x4D, 0x90, 0xB7, 0x4B, 0x83, 0xA5}};

// The completion handler of an operation whose result is a T.
template <class T> struct IAsyncOperationCompletedHandler : IUnknown {
    static constexpr GUID iid = derive_iid(async_handler_base_iid, T::iid);
    virtual HRESULT Invoke(IAsyncOperation<T>* operation, AsyncStatus status) noexcept = 0;
};

template <class T> struct IAsyncOperation : IUnknown {
    static constexpr GUID iid = derive_iid(async_operation_base_iid, T::iid);
    // Sets the handler, once. It runs as soon as the operation ends, or at once (on the calling
    // thread) when it has already ended.
    virtual HRESULT put_Completed(IAsyncOperationCompletedHandler<T>* handler) noexcept = 0;
    virtual HRESULT get_Completed(IAsyncOperationCompletedHandler<T>** handler) noexcept = 0;
    // Hands the result's reference to the caller, once; on an operation that failed, returns its
    // error and leaves its error information on the calling thread.
    virtual HRESULT GetResults(T** results) noexcept = 0;
};

// The layer's implementation of an operation, also used by tests and by fake classes. The
// creator keeps a reference and ends the operation with complete or fail.
template <class T>
class AsyncOperation final : public Implements<IAsyncOperation<T>, IAsyncInfo, IAgileObject> {
    enum class State { Started, Completed, Error, Canceled, Closed };

public:
    explicit AsyncOperation(std::uint32_t id = 0) : id_(id) {}

    // Ends the operation with a result (null is allowed: callers must treat it as missing).
    // Returns false when the operation had already ended, for instance by Cancel.
    bool complete(com_ptr<T> result) {
        std::unique_lock lock(mutex_);
        if (state_ != State::Started) {
            return false;
        }
        result_ = std::move(result);
        state_ = State::Completed;
        return notify(lock, AsyncStatus::Completed);
    }

    // Ends the operation with an error and the error information its readers will see.
    bool fail(HRESULT code, com_ptr<IErrorInfo> info) {
        std::unique_lock lock(mutex_);
        if (state_ != State::Started) {
            return false;
        }
        code_ = code;
        error_ = std::move(info);
        state_ = State::Error;
        return notify(lock, AsyncStatus::Error);
    }

    HRESULT put_Completed(IAsyncOperationCompletedHandler<T>* handler) noexcept override {
        RETURN_IF_NULL_POINTER(handler);
        std::unique_lock lock(mutex_);
        if (state_ == State::Closed) {
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        if (handler_set_) {
            return report_error(E_ILLEGAL_DELEGATE_ASSIGNMENT);
        }
        handler_set_ = true;
        if (state_ == State::Started) {
            handler_ = com_ptr<IAsyncOperationCompletedHandler<T>>::copy(handler);
            return S_OK;
        }
        const AsyncStatus status = public_status();
        // Already ended: run the handler now, outside the lock, holding this object alive.
        com_ptr<IAsyncOperation<T>> self = com_ptr<IAsyncOperation<T>>::copy(this);
        lock.unlock();
        handler->Invoke(this, status);
        return S_OK;
    }

    HRESULT get_Completed(IAsyncOperationCompletedHandler<T>** handler) noexcept override {
        RETURN_IF_NULL_POINTER(handler);
        std::lock_guard lock(mutex_);
        if (state_ == State::Closed) {
            *handler = nullptr;
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        *handler = com_ptr<IAsyncOperationCompletedHandler<T>>(handler_).detach();
        return S_OK;
    }

    HRESULT GetResults(T** results) noexcept override {
        RETURN_IF_NULL_POINTER(results);
        std::lock_guard lock(mutex_);
        switch (state_) {
        case State::Completed:
            if (results_taken_) {
                return report_error(E_ILLEGAL_METHOD_CALL);
            }
            results_taken_ = true;
            *results = result_.detach();
            return S_OK;
        case State::Error:
            SetErrorInfo(0, error_.get());
            return code_;
        case State::Canceled:
            return report_error(HRESULT_FROM_WIN32(ERROR_CANCELLED));
        case State::Started:
        case State::Closed:
            break;
        }
        return report_error(E_ILLEGAL_METHOD_CALL);
    }

    HRESULT get_Id(std::uint32_t* id) noexcept override {
        RETURN_IF_NULL_POINTER(id);
        std::lock_guard lock(mutex_);
        if (state_ == State::Closed) {
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        *id = id_;
        return S_OK;
    }

    HRESULT get_Status(AsyncStatus* status) noexcept override {
        RETURN_IF_NULL_POINTER(status);
        std::lock_guard lock(mutex_);
        if (state_ == State::Closed) {
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        *status = public_status();
        return S_OK;
    }

    HRESULT get_ErrorCode(HRESULT* code) noexcept override {
        RETURN_IF_NULL_POINTER(code);
        std::lock_guard lock(mutex_);
        if (state_ == State::Closed) {
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        *code = state_ == State::Error      ? code_
                : state_ == State::Canceled ? HRESULT_FROM_WIN32(ERROR_CANCELLED)
                                            : S_OK;
        return S_OK;
    }

    // Ends a started operation as cancelled; the work still running is ignored when it ends.
    HRESULT Cancel() noexcept override {
        std::unique_lock lock(mutex_);
        if (state_ == State::Closed) {
            return report_error(E_ILLEGAL_METHOD_CALL);
        }
        if (state_ == State::Started) {
            state_ = State::Canceled;
            notify(lock, AsyncStatus::Canceled);
        }
        return S_OK;
    }

    // Drops the outcome; only an operation that has ended may be closed.
    HRESULT Close() noexcept override {
        std::unique_lock lock(mutex_);
        if (state_ == State::Started) {
            return report_error(E_ILLEGAL_STATE_CHANGE);
        }
        state_ = State::Closed;
        com_ptr<T> result = std::move(result_);
        com_ptr<IErrorInfo> error = std::move(error_);
        lock.unlock();
        return S_OK;
    }

private:
    AsyncStatus public_status() const {
        switch (state_) {
        case State::Completed:
            return AsyncStatus::Completed;
        case State::Error:
            return AsyncStatus::Error;
        case State::Canceled:
            return AsyncStatus::Canceled;
        case State::Started:
        case State::Closed:
            break;
        }
        return AsyncStatus::Started;
    }

    // Runs the handler, if one is set, after leaving the lock; it is released afterwards.
    bool notify(std::unique_lock<std::mutex>& lock, AsyncStatus status) {
        com_ptr<IAsyncOperationCompletedHandler<T>> handler = std::move(handler_);
        com_ptr<IAsyncOperation<T>> self = com_ptr<IAsyncOperation<T>>::copy(this);
        lock.unlock();
        if (handler) {
            handler->Invoke(this, status);
        }
        return true;
    }

    std::mutex mutex_;
    State state_ = State::Started;
    const std::uint32_t id_;
    bool handler_set_ = false;
    bool results_taken_ = false;
    com_ptr<IAsyncOperationCompletedHandler<T>> handler_;
    com_ptr<T> result_;
    HRESULT code_ = S_OK;
    com_ptr<IErrorInfo> error_;
};

// What a piece of background work ends with: a result, or a failure with an optional
// restricted description for its error information.
template <class T> struct AsyncOutcome {
    HRESULT code = S_OK;
    com_ptr<T> result;
    std::u16string restricted;

    static AsyncOutcome success(com_ptr<T> r) { return {S_OK, std::move(r), {}}; }
    static AsyncOutcome failure(HRESULT code, std::u16string restricted = {}) {
        return {code, nullptr, std::move(restricted)};
    }
};

// Runs `job` on one of the layer's worker threads (created on demand, members of the
// multi-threaded apartment). When the job cannot be queued, leaves error information on the
// calling thread and returns its code: HRESULT_FROM_WIN32(ERROR_TOO_MANY_TCBS) when no worker
// thread could be started.
[[nodiscard]] HRESULT queue_work(std::function<void()> job);

// Starts an operation whose outcome `work` computes on a worker thread. An exception from the
// work ends the operation with E_OUTOFMEMORY for std::bad_alloc and E_FAIL otherwise.
template <class T, class Work>
[[nodiscard]] HRESULT start_operation(Work work, IAsyncOperation<T>** out) {
    RETURN_IF_NULL_POINTER(out);
    *out = nullptr;
    return catch_hresult([&]() -> HRESULT {
        auto op = make_object<AsyncOperation<T>>();
        RETURN_IF_FAILED(queue_work([op, work = std::move(work)]() mutable {
            AsyncOutcome<T> outcome;
            try {
                outcome = work();
            } catch (...) {
                outcome = AsyncOutcome<T>::failure(hresult_from_caught_exception());
            }
            if (SUCCEEDED(outcome.code)) {
                op->complete(std::move(outcome.result));
            } else {
                op->fail(outcome.code, make_error_info(outcome.code, outcome.restricted));
            }
        }));
        *out = op.detach();
        return S_OK;
    });
}

} // namespace winrt
