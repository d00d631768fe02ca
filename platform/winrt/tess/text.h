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

// The columns of one text line in the engine's binarised picture and whether each holds ink;
// columns outside the line hold none.
struct InkColumns {
    // The picture column of the first entry.
    int left = 0;
    std::vector<bool> ink;
    bool at(int x) const;
};

// A character of a word as the engine read it, with the columns of its box.
struct Glyph {
    std::string text;
    int left = 0, right = 0;
};

// The line's words with the spaces the picture shows. The engine's combined Japanese and English
// reading leaves some out: the Japanese model reads a line as if it had no spaces, so
// "この man ページ" comes back as "このman", and "1.4 kB" as one word. A space is added between
// two neighbouring characters read without one where one of them is a Latin letter or digit, the
// other a Japanese letter or a Latin character too, and the picture shows a blank gap between
// them at least a fifth as wide as the line is high (between Latin letters a quarter, and well
// over their usual gap on the line): a space on the page, where the characters of a word, and a
// Japanese character beside a Latin one, stand closer. A word is split where such a gap lies
// within it. After a clause mark ("、", "。"), whose full-width cell leaves about half the
// line's height blank, a gap of nine tenths of the height or more is a space and one under
// seven tenths none, whatever the engine read. `glyphs` holds each word's characters; a word
// whose characters do not spell it is never split.
std::vector<WordBox> add_shown_spaces(const std::vector<WordBox>& words,
                                      const std::vector<std::vector<Glyph>>& glyphs,
                                      const InkColumns& ink, int height);

// The first mark of a line in the binarised picture: the width and height of its ink, the
// number of its ink pixels and the blank columns after it.
struct Mark {
    int width = 0, height = 0, pixels = 0, gap_after = 0;
};

// A connected run of ink columns on a line: its columns [left, right), the rows [top, bottom)
// that hold its ink.
struct InkBlob {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The engine drops the full stop that begins a Latin name in Japanese text (".xz", "~/.tcshrc").
// True when `blob`, a mark standing apart just before the letter `letter`, is such a full stop:
// a small square dot, between a twelfth and a fifth of the line's height across, sitting on the
// letter's baseline, its top in the lower half of the letter.
bool looks_like_full_stop(const InkBlob& blob, const InkBlob& letter, int height);

// A list item's bullet, a filled round dot a quarter as wide as the line is high or so, is read
// as the katakana middle dot or as some other small mark ("*", "+", "«"). Where the line's first
// word begins with such a reading and the line's first mark is round and filled, wider than a
// middle dot and apart from the text after it by a space, the reading becomes the bullet "•",
// set apart from that text.
void mark_bullet(std::vector<WordBox>& words, const Mark& mark, int height);

// The words of one line as text. Where the engine put a space, words are separated by one,
// spaces between CJK characters going as in `tidy_spaces`, except across a gap at least half as
// wide as the line's characters are high: the characters of a Japanese word stand closer, so
// such a gap is a space the page shows, between words, fields, table cells or a dialog's tabs. A
// vertical bar half as tall again as the line's characters is the edge of a field or button, not
// text, and is left out, and so is one under half as tall as they are, one thinner than a
// sixteenth of their height (a frame's line of one pixel) and one wider than half its height.
// A katakana middle dot beside a Latin character, other than one that begins the line, is the
// engine's reading of a gap or a tilde: it becomes a space, or goes between Latin characters.
std::string join_words(const std::vector<WordBox>& words);

} // namespace winrt::tess
