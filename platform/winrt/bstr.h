// Length-prefixed UTF-16 strings, the text type of the error-information interfaces. The null
// pointer is the empty text.
#pragma once

#include <cstdint>
#include <string_view>

namespace winrt {

using BSTR = char16_t*;

// A copy of `units` (terminated by a zero unit); null when there is no memory.
BSTR SysAllocStringLen(const char16_t* units, std::uint32_t length);
void SysFreeString(BSTR string);
std::uint32_t SysStringLen(BSTR string);

inline std::u16string_view bstr_view(BSTR string) {
    return string ? std::u16string_view(string, SysStringLen(string)) : std::u16string_view();
}

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR* put() {
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    BSTR get() const { return value_; }
    std::u16string_view view() const { return bstr_view(value_); }

private:
    BSTR value_ = nullptr;
};

} // namespace winrt
