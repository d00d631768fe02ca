// The one UTF-8/UTF-16 codec of both platform layers.
//
// Replacement rule: text that is not well-formed is not refused but repaired, and every maximal
// subpart of an ill-formed subsequence becomes one U+FFFD. A maximal subpart is the longest
// start of a sequence that could still have become a well-formed character, or else a single
// byte. So "E6 97" cut short gives one U+FFFD, while "ED A0 80" (an encoded surrogate, never
// well-formed after "ED") and "C0 AF" (an overlong form) give one U+FFFD per byte. This is the
// practice the Unicode Standard recommends and the Encoding Standard of the web requires, so the
// text reads the same here as in the web view. In UTF-16, every unpaired surrogate unit becomes
// one U+FFFD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace utf {

// UTF-8 to UTF-16 into `out`, which has room for at least `text.size()` units: no character
// takes more units than it has bytes, and no replacement more units than the bytes it replaces.
// Returns the number of units written.
std::size_t to_utf16(std::string_view text, char16_t* out);
std::u16string to_utf16(std::string_view text);

// UTF-16 to UTF-8.
std::string to_utf8(std::u16string_view units);
// UTF-16 to UTF-8, or nothing when the units hold an unpaired surrogate.
std::optional<std::string> to_utf8_strict(std::u16string_view units);

// The text with every ill-formed part replaced, as decoding it and encoding it again gives.
std::string valid_utf8(std::string_view text);

} // namespace utf
