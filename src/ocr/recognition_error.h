// The platform error of the recognition pipeline: an HRESULT code, or the empty marker for a
// missing object, with the error information that the failing call left behind.
#pragma once

#include "winrt/com.h"
#include "winrt/error_info.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scribolt::ocr {

class RecognitionError {
public:
    // The empty marker: a call succeeded but gave no object where one was expected. Its code
    // reads as 0 and it has no error information.
    static RecognitionError empty() { return RecognitionError(0, nullptr); }
    // A failing HRESULT that a platform call has just returned; takes the calling thread's
    // error information, so this must be called before any other platform call.
    static RecognitionError from_hresult(winrt::HRESULT code);
    // A code of the program's own making, without error information.
    static RecognitionError from_code(winrt::HRESULT code) {
        return RecognitionError(code, nullptr);
    }
    // The thread's last-error value as HRESULT_FROM_WIN32; zero gives the empty marker.
    static RecognitionError from_last_error();

    winrt::HRESULT code() const { return code_; }
    const winrt::com_ptr<winrt::IErrorInfo>& info() const { return info_; }

    // The text that describes the error: from its error information when it has any, otherwise
    // the system's message for the code (empty when the system has none).
    std::string message() const;

private:
    RecognitionError(winrt::HRESULT code, winrt::com_ptr<winrt::IErrorInfo> info)
        : code_(code), info_(std::move(info)) {}

    winrt::HRESULT code_;
    winrt::com_ptr<winrt::IErrorInfo> info_;
};

// The error as the reply shows it:
// Error { code: HRESULT(0x80070002), message: "The system cannot find the file specified." }
std::string debug_form(const RecognitionError& error);

// `text` in double quotes, with quotes and backslashes escaped, tab, carriage return and line
// feed as \t, \r and \n, and every other control character as \u{hex}.
std::string debug_quote(std::string_view text);

} // namespace scribolt::ocr
