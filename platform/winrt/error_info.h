// Error information: a failing call leaves an object that describes the failure for the thread
// that sees the failing HRESULT. The restricted description, where present, says more than the
// code's system text.
#pragma once

#include "bstr.h"
#include "com.h"

#include <string_view>

namespace winrt {

struct IErrorInfo : IUnknown {
    static constexpr GUID iid{
        0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT GetDescription(BSTR* description) noexcept = 0;
};

struct IRestrictedErrorInfo : IUnknown {
    static constexpr GUID iid{
        0x82BA7092, 0x4C88, 0x427D, {0xA7, 0xBC, 0x16, 0xDD, 0x93, 0xFE, 0xB6, 0x7E}};
    virtual HRESULT GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                                    BSTR* capability_sid) noexcept = 0;
};

// Replaces the calling thread's error information (null clears it).
HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info);
// Takes the calling thread's error information, leaving none behind; S_FALSE and null when
// there is none.
[[nodiscard]] HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info);

// An error-information object for `code`: its description is the system's text for the code,
// its restricted description `restricted` (possibly empty).
[[nodiscard]] com_ptr<IErrorInfo> make_error_info(HRESULT code,
                                                  std::u16string_view restricted = {});

// Leaves error information for `code` on the calling thread and returns the code, so that a
// failing method can end with `return report_error(hr)`.
[[nodiscard]] HRESULT report_error(HRESULT code, std::u16string_view restricted = {});

} // namespace winrt
