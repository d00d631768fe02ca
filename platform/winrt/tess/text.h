#pragma once

// Shaping of the recogniser's words and lines into the text handed to callers.

#include <string>
#include <string_view>
#include <vector>

namespace winrt::tess {

// True for the characters of scripts written without spaces between words: Han, kana, the
// CJK symbols and punctuation and the full-width and half-width forms. Hangul is not among
// them, because Korean separates its words with spaces.
bool is_unspaced_cjk(char32_t c);

// True when the text holds a character of such a script.
bool contains_unspaced_cjk(std::string_view text);

// The line with its words separated by one space: runs of spaces become one, spaces at either
// end go, and spaces between two such characters are removed, except after a full-width mark
// that ends a clause or sentence ("、", "。", "！" and the like), where the picture shows a gap.
// The engine may read Japanese characters as words of their own, and some language data makes
// it keep the width of the gaps between words as runs of spaces.
std::string tidy_spaces(std::string_view line);

// A word as the engine read it, with its box in picture coordinates and whether the engine put
// a space before it (it splits words at punctuation without a space, as in "です)").
struct WordBox {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool space_before = true;
    // The engine's confidence in the word, 0 to 100.
    double confidence = 100.0;
};

// The words of one line as text. Where the engine put a space, words are separated by one,
// spaces between CJK characters going as in `tidy_spaces`, except across a gap at least half as
// wide as the line's characters are high: the characters of a Japanese word stand closer, so
// such a gap is a space the page shows, between words, fields, table cells or a dialog's tabs. A
// vertical bar half as tall again as the line's characters is the edge of a field or button, not
// text, and is left out.
std::string join_words(const std::vector<WordBox>& words);

} // namespace winrt::tess
