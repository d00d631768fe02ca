#pragma once

// Short items stacked in a column, such as the line numbers in a page's margin, stand far
// enough apart that the layout may take the column for one line of vertical text. Read down,
// the column comes back as garbage with low confidence; read as rows, it gives its items, each
// on the row of the text beside it.

#include "engine.h"
#include "lines.h"
#include "pix.h"

#include <string>
#include <vector>

namespace winrt::tess {

// Reads again, as a block of rows, each group of tall and narrow lines that were read with low
// confidence, and keeps the rows where they were read more confidently.
void reread_stacked_lines(std::vector<Line>& lines, Pix* page, double scale, const std::string& key,
                          int thresholding, const RecognizeOptions& options);

} // namespace winrt::tess
