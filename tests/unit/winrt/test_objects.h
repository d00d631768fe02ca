// Small objects for the layer's tests: a result type whose references can be counted, and a
// completion handler that records its calls.
#pragma once

#include "winrt/async.h"
#include "winrt/com.h"
#include "winrt/error_info.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace test {

// The current reference count of an object, read without changing it.
inline std::uint32_t refs(winrt::IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// What the failing operation left on this thread as its restricted error information.
struct ErrorDetails {
    winrt::HRESULT code = 0;
    std::u16string description;
    std::u16string restricted_description;
};

// Takes the thread's error information; nothing when none is left or it has no details.
inline std::optional<ErrorDetails> take_error_details() {
    winrt::com_ptr<winrt::IErrorInfo> info;
    if (winrt::GetErrorInfo(0, info.put()) != winrt::S_OK) {
        return std::nullopt;
    }
    auto restricted = info.try_as<winrt::IRestrictedErrorInfo>();
    if (!restricted) {
        return std::nullopt;
    }
    winrt::Bstr description, restricted_description, sid;
    ErrorDetails details;
    if (restricted->GetErrorDetails(description.put(), &details.code, restricted_description.put(),
                                    sid.put()) != winrt::S_OK) {
        return std::nullopt;
    }
    details.description = description.view();
    details.restricted_description = restricted_description.view();
    return details;
}

struct IThing : winrt::IUnknown {
    static constexpr winrt::GUID iid{
        0x1D3E0F21, 0x8A77, 0x4C0B, {0x90, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
    virtual int value() noexcept = 0;
};

class Thing final : public winrt::Implements<IThing> {
public:
    explicit Thing(int v, std::atomic<int>* destroyed = nullptr) : v_(v), destroyed_(destroyed) {}
    ~Thing() override {
        if (destroyed_) {
            ++*destroyed_;
        }
    }
    int value() noexcept override { return v_; }

private:
    int v_;
    std::atomic<int>* destroyed_;
};

class RecordingHandler final
    : public winrt::Implements<winrt::IAsyncOperationCompletedHandler<IThing>> {
public:
    winrt::HRESULT Invoke(winrt::IAsyncOperation<IThing>* operation,
                          winrt::AsyncStatus status) noexcept override {
        last_operation = operation;
        last_status = status;
        thread = std::this_thread::get_id();
        ++calls;
        return winrt::S_OK;
    }

    std::atomic<int> calls{0};
    winrt::IAsyncOperation<IThing>* last_operation = nullptr;
    winrt::AsyncStatus last_status = winrt::AsyncStatus::Started;
    std::thread::id thread;
};

} // namespace test

namespace test {

// Waits for an operation by polling its status, and returns its GetResults code and result.
template <class T> struct Awaited {
    winrt::HRESULT code = winrt::E_FAIL;
    winrt::com_ptr<T> result;
};

template <class T> Awaited<T> await(const winrt::com_ptr<winrt::IAsyncOperation<T>>& op) {
    auto info = op.template try_as<winrt::IAsyncInfo>();
    winrt::AsyncStatus status = winrt::AsyncStatus::Started;
    while (info->get_Status(&status) == winrt::S_OK && status == winrt::AsyncStatus::Started) {
        std::this_thread::yield();
    }
    Awaited<T> out;
    out.code = op->GetResults(out.result.put());
    return out;
}

} // namespace test
