#include "lines.h"
#include "pix.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace winrt::tess {
namespace {

// The columns of the line's box that hold ink in the engine's binarised picture (set pixels
// are ink), moved by `dx` into the picture's coordinates; no columns without that picture.
InkColumns ink_columns(Pix* binary, int left, int top, int right, int bottom, int dx) {
    InkColumns columns;
    columns.left = left + dx;
    if (binary == nullptr || pixGetDepth(binary) != 1) {
        return columns;
    }
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(right, static_cast<int>(pixGetWidth(binary)));
    bottom = std::min(bottom, static_cast<int>(pixGetHeight(binary)));
    if (right <= left || bottom <= top) {
        return columns;
    }
    columns.left = left + dx;
    columns.ink.assign(static_cast<std::size_t>(right - left), false);
    const l_int32 wpl = pixGetWpl(binary);
    const l_uint32* data = pixGetData(binary);
    for (int y = top; y < bottom; ++y) {
        const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (int x = left; x < right; ++x) {
            if (GET_DATA_BIT(row, x) != 0) {
                columns.ink[static_cast<std::size_t>(x - left)] = true;
            }
        }
    }
    return columns;
}

// The characters of the word at the iterator, with their boxes moved by `dx`.
std::vector<Glyph> glyphs_of_word(const tesseract::ResultIterator& word_start, int dx) {
    std::vector<Glyph> glyphs;
    tesseract::ResultIterator it(word_start);
    do {
        std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (text == nullptr ||
            !it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom)) {
            return {};
        }
        glyphs.push_back({text.get(), left + dx, right + dx});
    } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             it.Next(tesseract::RIL_SYMBOL));
    return glyphs;
}

// The size of the first mark on the line, left of any other ink: the columns of the first run
// of ink columns, the rows of ink within them and how many of its pixels are ink.
Mark first_mark(Pix* binary, const InkColumns& ink, int top, int bottom, int dx) {
    Mark mark;
    const int end = ink.left + static_cast<int>(ink.ink.size());
    int x = ink.left;
    while (x < end && !ink.at(x)) {
        ++x;
    }
    int right = x;
    while (right < end && ink.at(right)) {
        ++right;
    }
    if (binary == nullptr || right == x) {
        return mark;
    }
    top = std::max(0, top);
    bottom = std::min(bottom, static_cast<int>(pixGetHeight(binary)));
    const l_int32 wpl = pixGetWpl(binary);
    const l_uint32* data = pixGetData(binary);
    int first_row = bottom;
    int last_row = top - 1;
    for (int y = top; y < bottom; ++y) {
        const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (int column = x; column < right; ++column) {
            if (GET_DATA_BIT(row, column - dx) != 0) {
                ++mark.pixels;
                first_row = std::min(first_row, y);
                last_row = std::max(last_row, y);
            }
        }
    }
    mark.width = right - x;
    for (int column = right; column < end && !ink.at(column); ++column) {
        ++mark.gap_after;
    }
    mark.height = std::max(0, last_row - first_row + 1);
    return mark;
}

// The rows of ink in the columns [left, right) between the rows top and bottom, in the picture's
// coordinates, as an ink blob; an empty one without ink.
InkBlob blob_of(Pix* binary, int left, int right, int top, int bottom, int dx) {
    InkBlob blob{left, right, bottom, top};
    top = std::max(0, top);
    bottom = std::min(bottom, static_cast<int>(pixGetHeight(binary)));
    const l_int32 wpl = pixGetWpl(binary);
    const l_uint32* data = pixGetData(binary);
    const int width = static_cast<int>(pixGetWidth(binary));
    for (int y = top; y < bottom; ++y) {
        const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (int x = std::max(0, left - dx); x < std::min(width, right - dx); ++x) {
            if (GET_DATA_BIT(row, x) != 0) {
                blob.top = std::min(blob.top, y);
                blob.bottom = std::max(blob.bottom, y + 1);
            }
        }
    }
    return blob;
}

// Puts back the full stops that the engine dropped before a Latin letter in Japanese text: where a
// small dot stands apart in the gap before the letter (after the glyph or word before it), the
// letter's reading gets a "." in front. Only words whose characters spell them are looked at.
void restore_full_stops(std::vector<WordBox>& words, std::vector<std::vector<Glyph>>& glyphs,
                        Pix* binary, const InkColumns& ink, int top, int bottom, int dx,
                        int line_left) {
    const int height = bottom - top;
    const auto letter = [](const std::string& text) {
        return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
    };
    for (std::size_t i = 0; i < words.size() && i < glyphs.size(); ++i) {
        std::string spelled;
        for (const auto& glyph : glyphs[i]) {
            spelled += glyph.text;
        }
        if (glyphs[i].empty() || spelled != words[i].text) {
            continue;
        }
        bool changed = false;
        for (std::size_t j = 0; j < glyphs[i].size(); ++j) {
            Glyph& glyph = glyphs[i][j];
            const bool after_stop = j > 0 ? glyphs[i][j - 1].text.ends_with(".")
                                          : i > 0 && words[i - 1].text.ends_with(".");
            if (!letter(glyph.text) || after_stop) {
                continue;
            }
            const int from = j > 0   ? glyphs[i][j - 1].right
                             : i > 0 ? words[i - 1].right
                                     : line_left;
            const int to = glyph.left + (glyph.right - glyph.left) / 2;
            // The runs of ink columns in the gap: the last is the letter's, the one before it
            // the candidate.
            std::vector<std::pair<int, int>> runs;
            for (int x = from; x < to; ++x) {
                if (!ink.at(x)) {
                    continue;
                }
                if (runs.empty() || runs.back().second != x) {
                    runs.emplace_back(x, x + 1);
                } else {
                    runs.back().second = x + 1;
                }
            }
            if (runs.size() < 2 || runs[runs.size() - 2].first == from) {
                continue;
            }
            const auto [dot_left, dot_right] = runs[runs.size() - 2];
            const InkBlob dot = blob_of(binary, dot_left, dot_right, top, bottom, dx);
            const InkBlob mark = blob_of(binary, runs.back().first, glyph.right, top, bottom, dx);
            if (looks_like_full_stop(dot, mark, height)) {
                glyph.text = "." + glyph.text;
                changed = true;
            }
        }
        if (changed) {
            words[i].text.clear();
            for (const auto& glyph : glyphs[i]) {
                words[i].text += glyph.text;
            }
        }
    }
}

} // namespace

// The recognised lines, with boxes moved by (dx, dy) into the picture's coordinates; a line's
// block is `first_block` plus the number of blocks before it in the engine's result.
std::vector<Line> read_lines(tesseract::TessBaseAPI& api, int first_block, int dx, int dy) {
    std::vector<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it == nullptr || it->Empty(tesseract::RIL_TEXTLINE)) {
        return lines;
    }
    // The binarised picture shows the gaps between characters that the engine's boxes only
    // approximate.
    PixPtr binary(api.GetThresholdedImage());
    int block = first_block - 1;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            ++block;
        }
        Line line;
        line.block = std::max(block, first_block);
        it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
        line.left += dx;
        line.right += dx;
        line.top += dy;
        line.bottom += dy;
        // The line's own text tells where the engine put spaces between its words.
        std::unique_ptr<char[]> line_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const std::string_view spaced = line_text != nullptr ? line_text.get() : "";
        std::size_t pos = 0;
        std::vector<WordBox> words;
        std::vector<std::vector<Glyph>> glyphs;
        double weighed = 0.0;
        for (;;) {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (text != nullptr && text[0] != '\0') {
                WordBox word;
                word.text = text.get();
                it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right,
                                &word.bottom);
                word.left += dx;
                word.right += dx;
                word.top += dy;
                word.bottom += dy;
                word.confidence = it->Confidence(tesseract::RIL_WORD);
                const std::size_t found = spaced.find(word.text, pos);
                if (found != std::string_view::npos) {
                    word.space_before =
                        spaced.substr(pos, found - pos).find(' ') != std::string_view::npos;
                    pos = found + word.text.size();
                }
                const int length = static_cast<int>(word.text.size());
                weighed += word.confidence * length;
                line.chars += length;
                words.push_back(std::move(word));
                glyphs.push_back(glyphs_of_word(*it, dx));
            }
            if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) ||
                !it->Next(tesseract::RIL_WORD)) {
                break;
            }
        }
        line.confidence = line.chars > 0 ? weighed / line.chars : 0.0;
        const int height = line.bottom - line.top;
        const InkColumns ink = ink_columns(binary.get(), line.left - dx, line.top - dy,
                                           line.right - dx, line.bottom - dy, dx);
        // Full stops before Latin names are lost on the lines the Japanese model reads; on other
        // lines the engine reads them, and a small dot it left unread there is something else.
        bool japanese = false;
        for (const auto& word : words) {
            japanese = japanese || contains_unspaced_cjk(word.text);
        }
        if (binary != nullptr && japanese) {
            restore_full_stops(words, glyphs, binary.get(), ink, line.top - dy, line.bottom - dy,
                               dx, line.left);
        }
        words = add_shown_spaces(words, glyphs, ink, height);
        mark_bullet(words, first_mark(binary.get(), ink, line.top - dy, line.bottom - dy, dx),
                    height);
        line.text = join_words(words);
        line.words = std::move(words);
        if (!line.text.empty()) {
            lines.push_back(std::move(line));
        }
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

} // namespace winrt::tess
