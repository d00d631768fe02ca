#include "lines.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

namespace winrt::tess {

// The recognised lines, with boxes moved by (dx, dy) into the picture's coordinates; a line's
// block is `first_block` plus the number of blocks before it in the engine's result.
std::vector<Line> read_lines(tesseract::TessBaseAPI& api, int first_block, int dx, int dy) {
    std::vector<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it == nullptr || it->Empty(tesseract::RIL_TEXTLINE)) {
        return lines;
    }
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
            }
            if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) ||
                !it->Next(tesseract::RIL_WORD)) {
                break;
            }
        }
        line.confidence = line.chars > 0 ? weighed / line.chars : 0.0;
        line.text = join_words(words);
        line.words = std::move(words);
        if (!line.text.empty()) {
            lines.push_back(std::move(line));
        }
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

} // namespace winrt::tess
