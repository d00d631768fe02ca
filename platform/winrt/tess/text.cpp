#include "text.h"

#include "utf/utf.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

namespace winrt::tess {
namespace {

// The text is read as UTF-16 from the one codec of the platform layers, so that it is decoded
// by the same rule as everywhere else: an ill-formed part of the recogniser's output (which
// writes well-formed UTF-8) becomes U+FFFD, no CJK character. The codec's output is
// well-formed, so a surrogate unit always has its partner beside it.
bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
char32_t paired(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
           (static_cast<char32_t>(low) - 0xDC00);
}

// The character that starts at `pos`, or none at the end of the text.
std::optional<char32_t> character_at(std::u16string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return std::nullopt;
    }
    if (is_high_surrogate(text[pos]) && pos + 1 < text.size()) {
        return paired(text[pos], text[pos + 1]);
    }
    return text[pos];
}

// The character that ends exactly at `end` (exclusive), or none at the start of the text.
std::optional<char32_t> character_before(std::u16string_view text, std::size_t end) {
    if (end == 0) {
        return std::nullopt;
    }
    if (is_low_surrogate(text[end - 1]) && end >= 2) {
        return paired(text[end - 2], text[end - 1]);
    }
    return text[end - 1];
}

bool cjk(std::optional<char32_t> c) {
    return c.has_value() && is_unspaced_cjk(*c);
}

// Punctuation that ends a clause or a sentence. A space the engine reads after one of them is
// a gap in the picture, set there by the writer, and is kept.
bool clause_end(std::optional<char32_t> c) {
    if (!c.has_value()) {
        return false;
    }
    switch (*c) {
    case U'\u3001': // ideographic comma
    case U'\u3002': // ideographic full stop
    case U'\uFF0C': // full-width comma
    case U'\uFF0E': // full-width full stop
    case U'\uFF1A': // full-width colon
    case U'\uFF1B': // full-width semicolon
    case U'\uFF01': // full-width exclamation mark
    case U'\uFF1F': // full-width question mark
        return true;
    default:
        return false;
    }
}

} // namespace

bool contains_unspaced_cjk(std::string_view text) {
    const std::u16string units = utf::to_utf16(text);
    for (std::size_t pos = 0; pos < units.size(); ++pos) {
        if (cjk(character_at(units, pos))) {
            return true;
        }
    }
    return false;
}

bool is_unspaced_cjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF)       // CJK radicals, Kangxi radicals
           || (c >= 0x3000 && c <= 0x303F)    // CJK symbols and punctuation
           || (c >= 0x3040 && c <= 0x30FF)    // hiragana, katakana
           || (c >= 0x31C0 && c <= 0x31FF)    // CJK strokes, katakana phonetic extensions
           || (c >= 0x3200 && c <= 0x4DBF)    // enclosed CJK, compatibility, extension A
           || (c >= 0x4E00 && c <= 0x9FFF)    // unified ideographs
           || (c >= 0xF900 && c <= 0xFAFF)    // compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)    // CJK compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)    // full-width and half-width forms
           || (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographic planes
}

std::string tidy_spaces(std::string_view text) {
    const std::u16string line = utf::to_utf16(text);
    std::u16string out;
    out.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] != u' ') {
            out.push_back(line[pos]);
            ++pos;
            continue;
        }
        std::size_t run_end = pos;
        while (run_end < line.size() && line[run_end] == u' ') {
            ++run_end;
        }
        const bool at_end = pos == 0 || run_end == line.size();
        if (!at_end) {
            const auto before = character_before(line, pos);
            const bool between_cjk =
                cjk(before) && !clause_end(before) && cjk(character_at(line, run_end));
            if (!between_cjk) {
                out.push_back(u' ');
            }
        }
        pos = run_end;
    }
    return utf::to_utf8(out);
}

std::string join_words(const std::vector<WordBox>& words) {
    std::vector<int> heights;
    for (const auto& word : words) {
        heights.push_back(word.bottom - word.top);
    }
    if (heights.empty()) {
        return {};
    }
    // The lower median height stands for the line's characters; a tall border read as a word
    // does not move it.
    const auto middle = heights.begin() + static_cast<std::ptrdiff_t>((heights.size() - 1) / 2);
    std::ranges::nth_element(heights, middle);
    const int height = *middle;

    std::string text;
    std::string segment;
    const auto flush = [&] {
        const std::string tidy = tidy_spaces(segment);
        if (!tidy.empty()) {
            text += (text.empty() ? "" : " ") + tidy;
        }
        segment.clear();
    };
    const WordBox* previous = nullptr;
    for (const auto& word : words) {
        // The edge of an input field or button reads as a vertical bar standing out above and
        // below the text; a bar written in the text is no taller than its letters.
        if (word.text == "|" && 2 * (word.bottom - word.top) >= 3 * height) {
            continue;
        }
        const bool spaced = previous != nullptr && word.space_before;
        if (spaced && 2 * (word.left - previous->right) >= height) {
            flush();
        }
        segment += (spaced ? " " : "") + word.text;
        previous = &word;
    }
    flush();
    return text;
}

} // namespace winrt::tess
