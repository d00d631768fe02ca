/*
 * Keeps one error object per thread, describing the latest failure reported there. report_error
 * builds the object from the code's system text and the restricted text, then stores it through
 * SetErrorInfo, which takes a reference of its own. GetErrorInfo moves that reference out to the
 * caller, so a second call finds nothing until another error is set.
 */
#include "error_info.h"

#include "message_table.h"

#include <memory>
#include <new>
#include <string>

namespace winrt {
namespace {

// The thread's error information; released when the thread ends.
struct ThreadError {
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) {
            info->Release();
        }
    }
};
thread_local ThreadError thread_error;

// Its methods return their codes without leaving error information (so without the layer's
// null-pointer helper, which leaves some): reading an error must not replace the error being read.
class ErrorInfo final : public Implements<IErrorInfo, IRestrictedErrorInfo, IAgileObject> {
public:
    ErrorInfo(HRESULT code, std::u16string description, std::u16string restricted)
        : code_(code), description_(std::move(description)), restricted_(std::move(restricted)) {}

    HRESULT GetDescription(BSTR* description) noexcept override {
        if (!description) {
            return E_POINTER;
        }
        return copy(description_, description);
    }

    HRESULT GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                            BSTR* capability_sid) noexcept override {
        if (!description || !error || !restricted_description || !capability_sid) {
            return E_POINTER;
        }
        *description = *restricted_description = *capability_sid = nullptr;
        *error = code_;
        if (FAILED(copy(description_, description))) {
            return E_OUTOFMEMORY;
        }
        if (FAILED(copy(restricted_, restricted_description))) {
            // A failed call hands out no strings, so the first copy is freed and its slot set back
            // to null.
            SysFreeString(std::exchange(*description, nullptr));
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    static HRESULT copy(const std::u16string& text, BSTR* out) {
        *out = nullptr;
        // Empty text goes out as a null BSTR with S_OK, so null counts as a failed allocation only
        // for text that has units.
        if (text.empty()) {
            return S_OK;
        }
        *out = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT code_;
    std::u16string description_;
    std::u16string restricted_;
};

std::u16string system_text(HRESULT code) {
    char16_t* text = nullptr;
    // With the allocate flag, the function stores the address of its own block in `text`, which is
    // why a pointer to the pointer is passed. Inserts such as %1 stay as written, since no
    // arguments are given.
    const std::uint32_t length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<std::uint32_t>(code), 0, reinterpret_cast<char16_t*>(&text), 0,
        nullptr);
    // The block goes back even when there is no memory for the copy.
    const std::unique_ptr<char16_t, void* (*)(void*)> block(text, LocalFree);
    // When no message is found, `text` stays null and the length is zero, which gives an empty
    // description.
    return std::u16string(text ? text : u"", length);
}

} // namespace

HRESULT SetErrorInfo(std::uint32_t /*reserved*/, IErrorInfo* info) {
    // The new reference is taken before the old one is released, so setting the object that is
    // already stored cannot destroy it.
    if (info) {
        info->AddRef();
    }
    if (IErrorInfo* old = std::exchange(thread_error.info, info)) {
        old->Release();
    }
    return S_OK;
}

HRESULT GetErrorInfo(std::uint32_t /*reserved*/, IErrorInfo** info) {
    if (!info) {
        return E_POINTER;
    }
    *info = std::exchange(thread_error.info, nullptr);
    return *info ? S_OK : S_FALSE;
}

com_ptr<IErrorInfo> make_error_info(HRESULT code, std::u16string_view restricted) {
    try {
        auto info = make_object<ErrorInfo>(code, system_text(code), std::u16string(restricted));
        return com_ptr<IErrorInfo>::attach(info.detach());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

HRESULT report_error(HRESULT code, std::u16string_view restricted) {
    auto info = make_error_info(code, restricted);
    // If memory ran out, this stores null, which clears the older error instead of leaving it to
    // be read as this one's.
    SetErrorInfo(0, info.get());
    return code;
}

} // namespace winrt
