// Platform strings: counted, reference-counted UTF-16 text in one heap block (header, units and
// a terminating zero unit). The null handle is the empty text.
#pragma once

#include "com.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace winrt {

struct HStringHeader;
using HSTRING = HStringHeader*;
// A string whose units are still being written; it becomes an HSTRING when promoted.
struct HStringBuffer;
using HSTRING_BUFFER = HStringBuffer*;

// Copies `length` units into a new string; an empty text gives the null handle.
[[nodiscard]] HRESULT WindowsCreateString(const char16_t* units, std::uint32_t length,
                                          HSTRING* out);
// Takes another reference to the same block.
[[nodiscard]] HRESULT WindowsDuplicateString(HSTRING string, HSTRING* out);
HRESULT WindowsDeleteString(HSTRING string);
std::uint32_t WindowsGetStringLen(HSTRING string);
// The units, terminated by a zero unit; the empty text for the null handle. `length` may be null.
const char16_t* WindowsGetStringRawBuffer(HSTRING string, std::uint32_t* length);

// Allocates one block with room for `capacity` units and the terminator and hands out the units
// to fill in. Zero capacity is refused: the empty text needs no block.
[[nodiscard]] HRESULT WindowsPreallocateStringBuffer(std::uint32_t capacity, char16_t** units,
                                                     HSTRING_BUFFER* out);
// Turns a filled buffer into a string of its first `length` units (at most the capacity) and
// terminates it. A length of zero frees the block and gives the null handle.
[[nodiscard]] HRESULT WindowsPromoteStringBuffer(HSTRING_BUFFER buffer, std::uint32_t length,
                                                 HSTRING* out);
HRESULT WindowsDeleteStringBuffer(HSTRING_BUFFER buffer);

// Owns one reference to a platform string.
class HString {
public:
    HString() = default;
    HString(const HString& other);
    HString(HString&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    HString& operator=(HString other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~HString() { reset(); }

    // Adopts a reference the caller holds.
    static HString attach(HSTRING handle) {
        HString s;
        s.handle_ = handle;
        return s;
    }
    // A copy of UTF-16 text; throws std::bad_alloc when there is no memory for it.
    static HString from(std::u16string_view units);

    HSTRING get() const { return handle_; }
    HSTRING* put() {
        reset();
        return &handle_;
    }
    HSTRING detach() { return std::exchange(handle_, nullptr); }
    void reset();
    std::u16string_view view() const;

private:
    HSTRING handle_ = nullptr;
};

// The layer's conversions for texts it makes from file names and recogniser output, by the
// codec of utf/utf.h and its replacement rule.
// UTF-8 to UTF-16, every maximal ill-formed subsequence becoming one U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);
// UTF-16 to UTF-8, every unpaired surrogate becoming U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);
// UTF-16 to UTF-8; false when the units hold an unpaired surrogate.
[[nodiscard]] bool utf16_to_utf8_strict(std::u16string_view units, std::string& out);

} // namespace winrt
