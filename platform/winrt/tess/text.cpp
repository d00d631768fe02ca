#include "text.h"

#include "utf/utf.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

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

// The first and the last character of a text; none for an empty text.
std::optional<char32_t> first_character(std::string_view text) {
    return character_at(utf::to_utf16(text), 0);
}
std::optional<char32_t> last_character(std::string_view text) {
    const std::u16string units = utf::to_utf16(text);
    return character_before(units, units.size());
}

bool ascii_alnum(std::optional<char32_t> c) {
    return c.has_value() &&
           ((*c >= U'0' && *c <= U'9') || (*c >= U'A' && *c <= U'Z') || (*c >= U'a' && *c <= U'z'));
}

// A Japanese letter: kana, the prolonged sound mark, the iteration mark or an ideograph; not
// the full-width punctuation, whose glyphs stand in wide cells with blank space of their own.
bool japanese_letter(std::optional<char32_t> c) {
    if (!c.has_value()) {
        return false;
    }
    return *c == U'\u3005' || (*c >= 0x3041 && *c <= 0x30FA) || *c == U'\u30FC' ||
           (*c >= 0x3400 && *c <= 0x4DBF) || (*c >= 0x4E00 && *c <= 0x9FFF) ||
           (*c >= 0xF900 && *c <= 0xFAFF) || (*c >= 0x20000 && *c <= 0x3FFFF);
}

// Latin characters that begin or end a Latin word written beside Japanese text: letters and
// digits, and the quotes, brackets and marks of options, paths and variables.
bool latin_start(std::optional<char32_t> c) {
    return ascii_alnum(c) || (c.has_value() && std::u32string_view(U"\"'([/~$<`-").find(*c) !=
                                                   std::u32string_view::npos);
}
bool latin_end(std::optional<char32_t> c) {
    return ascii_alnum(c) ||
           (c.has_value() && std::u32string_view(U"\"')]>`").find(*c) != std::u32string_view::npos);
}

// The blank columns to the left of the ink of a glyph whose box begins at `left`, or 0 where no
// such ink is near. The engine's boxes are a few columns off the ink, so the ink's edge is
// looked for within a quarter of the line's height; it must lie right of `limit`, the middle of
// the glyph before, so that the box of a glyph that reaches into its neighbour does not measure
// the gap before that neighbour.
int gap_before(const InkColumns& ink, int left, int limit, int height) {
    const int reach = std::max(1, height / 4);
    int start = left;
    if (ink.at(start)) {
        for (int k = 0; k < reach && ink.at(start - 1); ++k) {
            --start;
        }
        if (ink.at(start - 1)) {
            return 0;
        }
    } else {
        for (int k = 0; k < reach && !ink.at(start); ++k) {
            ++start;
        }
        if (!ink.at(start)) {
            return 0;
        }
    }
    if (start <= limit) {
        return 0;
    }
    int gap = 0;
    while (gap < 2 * height && !ink.at(start - 1 - gap)) {
        ++gap;
    }
    return gap;
}

// The blank columns to the right of the ink of a glyph whose box ends before `right`, found as
// in `gap_before`; the ink's edge must lie left of `limit`, the middle of the glyph after.
int gap_after(const InkColumns& ink, int right, int limit, int height) {
    const int reach = std::max(1, height / 4);
    int end = right;
    if (ink.at(end - 1)) {
        for (int k = 0; k < reach && ink.at(end); ++k) {
            ++end;
        }
        if (ink.at(end)) {
            return 0;
        }
    } else {
        for (int k = 0; k < reach && !ink.at(end - 1); ++k) {
            --end;
        }
        if (!ink.at(end - 1)) {
            return 0;
        }
    }
    if (end >= limit) {
        return 0;
    }
    int gap = 0;
    while (gap < 2 * height && !ink.at(end + gap)) {
        ++gap;
    }
    return gap;
}

struct Piece {
    std::string_view text;
    int left = 0, right = 0;
    // The piece begins a word that the engine put a space before.
    bool spaced = false;
    // The piece begins a word.
    bool word_start = false;
};

// The blank gap between two Latin pieces: the same run of blank columns seen from both sides,
// or 0.
int latin_gap(const Piece& a, const Piece& b, const InkColumns& ink, int height) {
    const int after = gap_after(ink, a.right, (b.left + b.right) / 2, height);
    const int before = gap_before(ink, b.left, (a.left + a.right) / 2, height);
    return std::min(after, before);
}

// Two neighbouring Latin characters, one of them a letter or digit.
bool latin_pair(const Piece& a, const Piece& b) {
    const auto last = last_character(a.text);
    const auto first = first_character(b.text);
    return latin_end(last) && latin_start(first) && (ascii_alnum(last) || ascii_alnum(first));
}
// The engine's box of a Latin character is about as wide as its ink, but it sometimes gives
// one a sliver of a box or one that runs over the next characters; neither tells where the
// character ends. Narrow letters such as "i" and "l" fail this too, and are left as read.
bool plausible_latin_box(const Piece& piece, int height) {
    const int width = piece.right - piece.left;
    return width >= std::max(3, height / 6) && width <= height;
}

// The katakana middle dot joins Japanese words; beside a Latin character it is the engine's
// reading of a gap or of a tilde ("ように・~/.cshrc" for "ように ~/.cshrc"). Such a dot becomes
// the space it stands for, or goes between two Latin characters; one that begins the line is
// left, as a list's mark.
std::string without_stray_middle_dots(const std::string& text) {
    const std::u16string line = utf::to_utf16(text);
    const auto ascii = [](std::optional<char32_t> c) {
        return c.has_value() && *c > U' ' && *c < 0x7F;
    };
    std::u16string out;
    for (std::size_t pos = 0; pos < line.size(); ++pos) {
        if (line[pos] != u'\u30FB' || pos == 0) {
            out.push_back(line[pos]);
            continue;
        }
        const auto before = character_before(line, pos);
        const auto after = character_at(line, pos + 1);
        if (!ascii(before) && !ascii(after)) {
            out.push_back(line[pos]);
        } else if (!(ascii(before) && ascii(after)) && !out.empty() && out.back() != u' ' &&
                   after.has_value() && *after != U' ') {
            out.push_back(u' ');
        }
    }
    return utf::to_utf8(out);
}

} // namespace

bool InkColumns::at(int x) const {
    const int index = x - left;
    return index >= 0 && index < static_cast<int>(ink.size()) &&
           ink[static_cast<std::size_t>(index)];
}

std::vector<WordBox> add_shown_spaces(const std::vector<WordBox>& words,
                                      const std::vector<std::vector<Glyph>>& glyphs,
                                      const InkColumns& ink, int height) {
    // The line as pieces: each word's characters, or the word as one piece where they do not
    // spell it.
    std::vector<Piece> pieces;
    std::vector<std::size_t> word_of;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const WordBox& word = words[i];
        std::vector<Piece> own;
        std::string spelled;
        if (i < glyphs.size()) {
            for (const auto& glyph : glyphs[i]) {
                spelled += glyph.text;
                own.push_back({glyph.text, glyph.left, glyph.right});
            }
        }
        if (own.empty() || spelled != word.text) {
            own.assign(1, Piece{word.text, word.left, word.right});
        }
        own.front().word_start = true;
        own.front().spaced = word.space_before;
        for (const auto& piece : own) {
            pieces.push_back(piece);
            word_of.push_back(i);
        }
    }
    // Latin letters stand apart by different amounts, by their shapes and by the font; a gap
    // between them is a space only where it is well wider than the line's usual gap between
    // letters, which needs a few of them to be known.
    std::vector<int> letter_gaps;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        if (!pieces[k].spaced && latin_pair(pieces[k - 1], pieces[k])) {
            letter_gaps.push_back(latin_gap(pieces[k - 1], pieces[k], ink, height));
        }
    }
    constexpr std::size_t kMinLetterGaps = 4;
    int usual_letter_gap = -1;
    if (letter_gaps.size() >= kMinLetterGaps) {
        const auto middle =
            letter_gaps.begin() + static_cast<std::ptrdiff_t>(letter_gaps.size() / 2);
        std::ranges::nth_element(letter_gaps, middle);
        usual_letter_gap = *middle;
    }
    const auto shows_space = [&](const Piece& a, const Piece& b) {
        const auto last = last_character(a.text);
        const auto first = first_character(b.text);
        if (japanese_letter(last) && latin_start(first)) {
            return 5 * gap_before(ink, b.left, (a.left + a.right) / 2, height) >= height;
        }
        if (latin_end(last) && japanese_letter(first)) {
            return 5 * gap_after(ink, a.right, (b.left + b.right) / 2, height) >= height;
        }
        if (usual_letter_gap >= 0 && latin_pair(a, b) && plausible_latin_box(a, height) &&
            plausible_latin_box(b, height)) {
            const int gap = latin_gap(a, b, ink, height);
            return 4 * gap >= height && 2 * gap >= 5 * usual_letter_gap;
        }
        return false;
    };

    // A clause mark stands at the left of a full-width cell, so some half of the line's height
    // is blank after it; a space makes that about the full height. Between the two the engine's
    // reading is kept, and so it is where no such gap is found.
    const auto space_after_mark = [&](const Piece& a, const Piece& b) -> std::optional<bool> {
        if (!clause_end(last_character(a.text))) {
            return std::nullopt;
        }
        // The engine's box of a clause mark is at times a sliver at the next character's edge,
        // so the gap is looked for over a full cell before that character too.
        const int from = std::min(std::max(a.left, a.right - height), b.left - height) - height / 4;
        const int to = b.left + height / 2;
        int widest = 0;
        int run = 0;
        for (int x = from; x <= to; ++x) {
            run = ink.at(x) ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        if (10 * widest >= 9 * height) {
            return true;
        }
        if (20 * widest >= 9 * height && 10 * widest < 7 * height) {
            return false;
        }
        return std::nullopt;
    };

    std::vector<WordBox> out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const WordBox& word = words[word_of[k]];
        bool space = pieces[k].spaced;
        if (k > 0) {
            space = space || shows_space(pieces[k - 1], pieces[k]);
            space = space_after_mark(pieces[k - 1], pieces[k]).value_or(space);
        }
        if (pieces[k].word_start || space) {
            WordBox part = word;
            part.text.clear();
            if (!pieces[k].word_start) {
                out.back().right = pieces[k - 1].right;
                part.left = pieces[k].left;
            }
            part.space_before = space;
            out.push_back(std::move(part));
        }
        out.back().text += pieces[k].text;
    }
    return out;
}

bool looks_like_full_stop(const InkBlob& blob, const InkBlob& letter, int height) {
    const int width = blob.right - blob.left;
    const int tall = blob.bottom - blob.top;
    const int letter_tall = letter.bottom - letter.top;
    const bool small =
        12 * width >= height && 5 * width <= height && 12 * tall >= height && 5 * tall <= height;
    const bool square = 2 * std::abs(width - tall) <= std::max(4, width);
    const bool on_baseline = std::abs(blob.bottom - letter.bottom) <= std::max(2, height / 20);
    const bool low = 2 * (blob.top - letter.top) >= letter_tall;
    return letter_tall > 0 && small && square && on_baseline && low;
}

void mark_bullet(std::vector<WordBox>& words, const Mark& mark, int height) {
    if (words.empty() || height <= 0) {
        return;
    }
    // The readings the engine gives a bullet.
    constexpr std::array<std::string_view, 9> kReadings{"\u30FB", "\uFF65", "\u2022", "\u00B7", "*",
                                                        "+",      "\u00AB", "\u25CF", "\u30FB"};
    WordBox& first = words.front();
    const auto reading = std::ranges::find_if(
        kReadings, [&](std::string_view r) { return std::string_view(first.text).starts_with(r); });
    if (reading == kReadings.end()) {
        return;
    }
    // A middle dot is a tenth of the line's height across or less; a bullet is round (as wide as
    // high) and filled (a disc covers about four fifths of its square, an asterisk or a plus far
    // less).
    const bool wide = 6 * mark.width >= height && 2 * mark.width <= height;
    const bool round = 4 * std::abs(mark.width - mark.height) <= std::max(4, mark.width);
    const bool filled = 10 * mark.pixels >= 6 * mark.width * mark.height;
    const bool apart = 5 * mark.gap_after >= height;
    if (!wide || !round || !filled || !apart) {
        return;
    }
    std::string rest = first.text.substr(reading->size());
    // A second reading of the same mark goes with it.
    if (std::ranges::find(kReadings, rest) != kReadings.end()) {
        rest.clear();
    }
    first.text = "\u2022";
    if (!rest.empty()) {
        WordBox after = first;
        after.text = rest;
        after.space_before = true;
        first.right = first.left + mark.width;
        after.left = first.right;
        words.insert(words.begin() + 1, std::move(after));
    } else if (words.size() > 1) {
        words[1].space_before = true;
    }
}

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
        // below the text, a thin line of a frame (one pixel of the picture, scaled) or the end of
        // a separator as a bar too thin or too short for a letter; a bar written in the text is
        // about as tall as the letters and a few pixels wide.
        if (word.text == "|") {
            const int bar_height = word.bottom - word.top;
            const int bar_width = word.right - word.left;
            if (2 * bar_height >= 3 * height || 2 * bar_height < height ||
                16 * bar_width < height || 2 * bar_width > bar_height) {
                continue;
            }
        }
        const bool spaced = previous != nullptr && word.space_before;
        if (spaced && 2 * (word.left - previous->right) >= height) {
            flush();
        }
        segment += (spaced ? " " : "") + word.text;
        previous = &word;
    }
    flush();
    return without_stray_middle_dots(text);
}

} // namespace winrt::tess
