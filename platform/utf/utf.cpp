/*
 * Converts between UTF-8 and UTF-16 one character at a time. The two readers take a character at
 * an index, advance the index past it and turn ill-formed input into U+FFFD; append_utf8 writes
 * the character out again. The public functions are loops over these helpers, so repair happens in
 * the readers alone and the writers get only valid code points.
 */
#include "utf.h"

// ICU's inline code-point macros: they decode with exactly the replacement rule above and need
// no library at run time.
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace utf {
namespace {

// Reads one character from position i on, which it advances; U+FFFD for a maximal subpart of
// an ill-formed sequence.
char32_t next_utf8(std::string_view text, std::size_t& i) {
    // The bytes must be read as unsigned: where char is signed, a byte from 0x80 up would
    // otherwise be negative.
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(s, i, length, c);
    return static_cast<char32_t>(c);
}

// Reads one character, U+FFFD for an unpaired surrogate; `unpaired` tells which it was.
char32_t next_utf16(std::u16string_view units, std::size_t& i, bool& unpaired) {
    const char16_t* s = units.data();
    const std::size_t length = units.size();
    // The caller must ensure that `i` is below the size, since this unit is read without a check.
    UChar32 c = s[i++];
    if (U16_IS_SURROGATE(c)) {
        // A lead without a trail behind it uses up only itself, so D800 0041 gives U+FFFD and then
        // "A". A proper pair is joined: D83D DE00 becomes U+1F600.
        if (U16_IS_SURROGATE_LEAD(c) && i != length && U16_IS_TRAIL(s[i])) {
            c = U16_GET_SUPPLEMENTARY(c, s[i]);
            ++i;
        } else {
            c = 0xFFFD;
            // The flag is set but never cleared, so over a whole text it tells whether any unit
            // was unpaired.
            unpaired = true;
        }
    }
    return static_cast<char32_t>(c);
}

// The first byte carries the length mark and the top bits, each later byte six more bits: U+20AC
// becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string encode(std::u16string_view units, bool& unpaired) {
    std::string out;
    // This is a lower bound, as a single unit can take up to three bytes; the string grows when
    // needed.
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        append_utf8(out, next_utf16(units, i, unpaired));
    }
    return out;
}

} // namespace

std::size_t to_utf16(std::string_view text, char16_t* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_utf8(text, i);
        if (c < 0x10000) {
            out[written++] = static_cast<char16_t>(c);
        } else {
            out[written++] = static_cast<char16_t>(U16_LEAD(c));
            out[written++] = static_cast<char16_t>(U16_TRAIL(c));
        }
    }
    return written;
}

std::u16string to_utf16(std::string_view text) {
    // The size in bytes is the worst case, reached by ASCII text; the resize then cuts the unused
    // tail.
    std::u16string out(text.size(), u'\0');
    out.resize(to_utf16(text, out.data()));
    return out;
}

std::string to_utf8(std::u16string_view units) {
    bool unpaired = false;
    return encode(units, unpaired);
}

std::optional<std::string> to_utf8_strict(std::u16string_view units) {
    bool unpaired = false;
    std::string out = encode(units, unpaired);
    if (unpaired) {
        return std::nullopt;
    }
    return out;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    // Well-formed text keeps its length, but a replacement takes three bytes, so a single bad byte
    // makes the result longer than the input.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        append_utf8(out, next_utf8(text, i));
    }
    return out;
}

} // namespace utf
