#include "text.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace winrt::tess {
namespace {

// Decodes the UTF-8 sequence that starts at `pos`; the recogniser's output is valid UTF-8, and
// anything else decodes as no character so that it is never treated as CJK.
std::optional<char32_t> decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    std::size_t count = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        count = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        value = lead & 0x07;
    } else {
        length = 1;
        return std::nullopt;
    }
    if (pos + count > text.size()) {
        length = 1;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            length = 1;
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    length = count;
    return value;
}

// The last character that ends exactly at `end` (exclusive).
std::optional<char32_t> decode_before(std::string_view text, std::size_t end) {
    std::size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            break;
        }
    }
    std::size_t length = 0;
    const auto value = decode_at(text, start, length);
    return start + length == end ? value : std::nullopt;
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
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const auto c = decode_at(text, pos, length);
        if (c && is_unspaced_cjk(*c)) {
            return true;
        }
        pos += length;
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

std::string tidy_spaces(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] != ' ') {
            out.push_back(line[pos]);
            ++pos;
            continue;
        }
        std::size_t run_end = pos;
        while (run_end < line.size() && line[run_end] == ' ') {
            ++run_end;
        }
        const bool at_end = pos == 0 || run_end == line.size();
        if (!at_end) {
            const auto before = decode_before(line, pos);
            std::size_t next_length = 0;
            const bool between_cjk =
                cjk(before) && !clause_end(before) && cjk(decode_at(line, run_end, next_length));
            if (!between_cjk) {
                out.push_back(' ');
            }
        }
        pos = run_end;
    }
    return out;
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
