#pragma once

// The lines of a recognition as the engine read them: their text, boxes, words and confidence.
// The engine's result iterator is read once into these plain records, so that ordering the lines
// and the re-read policies work on values rather than on the engine's state.

#include "base/result.h"
#include "text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace winrt::tess {

struct Line {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
    // The layout block the line belongs to, counted over the whole picture.
    int block = 0;
    // The engine's confidence in the line's words (0 to 100), weighed by their lengths, and the
    // number of characters it was weighed over.
    double confidence = 0.0;
    int chars = 0;
    // The line's words with their boxes in the picture.
    std::vector<WordBox> words;
};

// Lines, or the HRESULT with which reading them failed.
using Lines = base::Result<std::vector<Line>, std::int32_t>;

// The recognised lines, with boxes moved by (dx, dy) into the picture's coordinates; a line's
// block is `first_block` plus the number of blocks before it in the engine's result.
std::vector<Line> read_lines(tesseract::TessBaseAPI& api, int first_block, int dx, int dy);

} // namespace winrt::tess
