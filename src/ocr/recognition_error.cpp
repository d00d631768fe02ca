/*
 * Turns a failed platform call into an error value and that value into text. The code is captured
 * at the moment of failure, by `from_hresult` together with the thread's error information. The
 * wording is looked up only when `message` is called, first in that information, then in the
 * system's message tables. `debug_form` joins the code and the quoted message into one line.
 */
#include "recognition_error.h"

#include "winrt/bstr.h"
#include "winrt/event.h"
#include "winrt/hstring.h"
#include "winrt/library.h"
#include "winrt/message_table.h"

#include <cstdio>

namespace scribolt::ocr {
namespace {

using namespace winrt;

// Drops trailing space, tab, line feed, vertical tab, form feed and carriage return.
std::u16string_view trim_end(std::u16string_view text) {
    while (!text.empty()) {
        const char16_t c = text.back();
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r') {
            break;
        }
        text.remove_suffix(1);
    }
    return text;
}

// The description held by the error information, or nothing when it is unusable (not valid
// UTF-16), in which case the message table is asked instead.
bool message_from_info(IErrorInfo* info, std::string& out) {
    Bstr taken;
    // The restricted text is preferred, then the plain description from the same call, then
    // GetDescription. The choice is copied by length because the Bstr holders free the originals
    // at the end of the block.
    if (auto restricted = com_ptr<IErrorInfo>::copy(info).try_as<IRestrictedErrorInfo>()) {
        Bstr description, restricted_description, capability;
        HRESULT code = S_OK;
        if (SUCCEEDED(restricted->GetErrorDetails(
                description.put(), &code, restricted_description.put(), capability.put()))) {
            BSTR chosen = restricted_description.view().empty() ? description.get()
                                                                : restricted_description.get();
            *taken.put() = chosen ? SysAllocStringLen(chosen, SysStringLen(chosen)) : nullptr;
        }
    }
    if (taken.view().empty()) {
        info->GetDescription(taken.put());
    }
    return utf16_to_utf8_strict(trim_end(taken.view()), out);
}

std::string message_from_table(HRESULT code) {
    auto id = static_cast<std::uint32_t>(code);
    std::uint32_t flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE module = nullptr;
    // Codes with the facility bit carry a native status, whose texts live in ntdll's table.
    if (id & 0x10000000u) {
        module = LoadLibraryExW(u"ntdll.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
        // Clearing the bit gives back the native status: 0xD0000022 is looked up as 0xC0000022.
        id &= ~0x10000000u;
    }
    char16_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to a block it allocates in
    // `buffer`, hence the cast. On failure it returns 0, `buffer` stays null and the text comes
    // out empty.
    const std::uint32_t length =
        FormatMessageW(flags, module, id, 0, reinterpret_cast<char16_t*>(&buffer), 0, nullptr);
    std::string text = utf16_to_utf8(trim_end(std::u16string_view(buffer ? buffer : u"", length)));
    LocalFree(buffer);
    if (module) {
        FreeLibrary(module);
    }
    return text;
}

} // namespace

// GetErrorInfo takes the error object off the thread, so this must run right after the failure,
// before another COM call can replace the object; a second call for the same failure finds none.
RecognitionError RecognitionError::from_hresult(HRESULT code) {
    com_ptr<IErrorInfo> info;
    // S_FALSE only says that the thread holds no error information; info stays null then.
    (void)GetErrorInfo(0, info.put());
    return RecognitionError(code, std::move(info));
}

RecognitionError RecognitionError::from_last_error() {
    const std::uint32_t error = GetLastError();
    // Error 5 becomes 0x80070005. Zero would map to S_OK, a success code, so it gives the empty
    // error instead.
    return error == 0 ? empty() : from_code(HRESULT_FROM_WIN32(error));
}

std::string RecognitionError::message() const {
    std::string text;
    if (info_ && message_from_info(info_.get(), text)) {
        return text;
    }
    return message_from_table(code_);
}

std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escape[16];
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\n':
            out += "\\n";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u{%x}", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the second block of control characters.
            std::snprintf(escape, sizeof escape, "\\u{%x}",
                          static_cast<unsigned char>(text[i + 1]));
            out += escape;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string debug_form(const RecognitionError& error) {
    char code[32];
    // HRESULT is signed, while %X expects an unsigned value, hence the cast.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<std::uint32_t>(error.code()));
    return "Error { code: HRESULT(" + std::string(code) +
           "), message: " + debug_quote(error.message()) + " }";
}

} // namespace scribolt::ocr
