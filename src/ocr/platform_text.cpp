#include "platform_text.h"

#include "utf/utf.h"

#include <cstdint>
#include <limits>

namespace scribolt::ocr {

base::Result<winrt::HString, RecognitionError> to_platform_string(std::string_view text) {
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
    // No character takes more units than it has bytes, so the block has room for all of them.
    const auto length = static_cast<std::uint32_t>(utf::to_utf16(text, units));
    winrt::HString out;
    if (const winrt::HRESULT promoted =
            winrt::WindowsPromoteStringBuffer(buffer, length, out.put());
        winrt::FAILED(promoted)) {
        // The buffer is still ours when it was not promoted.
        (void)winrt::WindowsDeleteStringBuffer(buffer);
        return std::unexpected(RecognitionError::from_code(promoted));
    }
    return out;
}

std::string from_platform_string(winrt::HSTRING string) {
    std::uint32_t length = 0;
    const char16_t* units = winrt::WindowsGetStringRawBuffer(string, &length);
    return winrt::utf16_to_utf8({units, length});
}

} // namespace scribolt::ocr
