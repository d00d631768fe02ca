#include "platform_text.h"

#include <cstdint>
#include <limits>

namespace scribolt::ocr {
namespace {

// Decodes UTF-8 into `out`, which has room for one unit per input byte (no character needs
// more units than it has bytes). Returns the number of units written.
std::uint32_t decode_utf8(std::string_view text, char16_t* out) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint32_t written = 0;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out[written++] = b;
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t c = 0, min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, c = b & 0x07, min = 0x10000;
        }
        std::size_t j = 1;
        if (extra != 0) {
            for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) {
                c = (c << 6) | (s[i + j] & 0x3F);
            }
        }
        if (extra == 0 || j <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out[written++] = 0xFFFD;
            i += j;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (c >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(c);
        }
        i += j;
    }
    return written;
}

} // namespace

std::expected<winrt::HString, RecognitionError> to_platform_string(std::string_view text) {
    if (text.empty()) {
        return winrt::HString();
    }
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(RecognitionError::from_code(winrt::E_INVALIDARG));
    }
    char16_t* units = nullptr;
    winrt::HSTRING_BUFFER buffer = nullptr;
    const winrt::HRESULT hr = winrt::WindowsPreallocateStringBuffer(
        static_cast<std::uint32_t>(text.size()), &units, &buffer);
    if (winrt::FAILED(hr)) {
        return std::unexpected(RecognitionError::from_hresult(hr));
    }
    const std::uint32_t length = decode_utf8(text, units);
    winrt::HString out;
    winrt::WindowsPromoteStringBuffer(buffer, length, out.put());
    return out;
}

std::string from_platform_string(winrt::HSTRING string) {
    std::uint32_t length = 0;
    const char16_t* units = winrt::WindowsGetStringRawBuffer(string, &length);
    return winrt::utf16_to_utf8({units, length});
}

} // namespace scribolt::ocr
