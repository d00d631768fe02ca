// Blocking wait for an asynchronous platform operation.
#pragma once

#include "recognition_error.h"

#include "winrt/async.h"
#include "winrt/event.h"

#include "base/result.h"

#include <new>

namespace scribolt::ocr {

// Signals an event when the operation it is set on ends; nothing else.
template <class T>
class CompletionHandler final
    : public winrt::Implements<winrt::IAsyncOperationCompletedHandler<T>, winrt::IAgileObject> {
public:
    explicit CompletionHandler(winrt::HANDLE event) : event_(event) {}

    winrt::HRESULT Invoke(winrt::IAsyncOperation<T>* /*operation*/,
                          winrt::AsyncStatus /*status*/) noexcept override {
        winrt::SetEvent(event_);
        return winrt::S_OK;
    }

private:
    const winrt::HANDLE event_;
};

// Blocks until `operation` has ended and returns its result. An operation that has already
// ended is not waited for. A failure of the operation, or of any call made to wait for it, is
// the error; a missing result is the empty marker.
template <class T>
base::Result<winrt::com_ptr<T>, RecognitionError>
wait_async_operation(winrt::IAsyncOperation<T>* operation) {
    using winrt::FAILED;
    winrt::AsyncStatus status = winrt::AsyncStatus::Started;
    {
        winrt::com_ptr<winrt::IAsyncInfo> info;
        winrt::HRESULT hr = operation->QueryInterface(winrt::IAsyncInfo::iid, info.put_void());
        if (FAILED(hr)) {
            return std::unexpected(RecognitionError::from_hresult(hr));
        }
        if (!info) {
            return std::unexpected(RecognitionError::from_code(winrt::E_POINTER));
        }
        hr = info->get_Status(&status);
        if (FAILED(hr)) {
            return std::unexpected(RecognitionError::from_hresult(hr));
        }
    }
    if (status == winrt::AsyncStatus::Started) {
        winrt::HANDLE event = winrt::CreateEventW(nullptr, true, false, nullptr);
        if (!event) {
            return std::unexpected(RecognitionError::from_last_error());
        }
        winrt::com_ptr<CompletionHandler<T>> handler;
        try {
            handler = winrt::make_object<CompletionHandler<T>>(event);
        } catch (const std::bad_alloc&) {
            winrt::CloseHandle(event);
            return std::unexpected(RecognitionError::from_code(winrt::E_OUTOFMEMORY));
        }
        const winrt::HRESULT hr = operation->put_Completed(handler.get());
        if (FAILED(hr)) {
            auto error = RecognitionError::from_hresult(hr);
            handler.reset();
            winrt::CloseHandle(event);
            return std::unexpected(std::move(error));
        }
        // The operation holds its own reference to the handler for as long as it needs it.
        handler.reset();
        // A wait on a valid event without a time limit ends only when the event is signalled.
        (void)winrt::WaitForSingleObject(event, winrt::INFINITE);
        winrt::CloseHandle(event);
    }
    winrt::com_ptr<T> result;
    const winrt::HRESULT hr = operation->GetResults(result.put());
    if (FAILED(hr)) {
        return std::unexpected(RecognitionError::from_hresult(hr));
    }
    if (!result) {
        return std::unexpected(RecognitionError::empty());
    }
    return result;
}

} // namespace scribolt::ocr
