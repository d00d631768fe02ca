#pragma once

// Reading order: the engine gives lines block by block, which breaks up table cells, dialog
// fields and side-by-side columns. These functions put the lines in the order a reader takes
// them and join them into the text handed to callers; they look only at the lines' boxes.

#include "engine.h"
#include "lines.h"

#include <string>
#include <vector>

namespace winrt::tess {

// The lines in reading order. Without columns of running text, lines are read in rows as a
// screen shows them. With them, each column is read whole, so that side-by-side columns of an
// article are not read across.
std::vector<Line> reading_order(std::vector<Line> lines);

// The text of the lines in reading order, one a line.
std::string text_of(std::vector<Line> lines, const RecognizeOptions& options);

} // namespace winrt::tess
