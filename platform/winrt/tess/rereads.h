#pragma once

// The re-read policies: pictures or words that the first reading read badly are read again
// another way, and the better reading is kept. They are apart from the driver because each is a
// measured trade of time for quality with thresholds of its own in RecognizeOptions.

#include "engine.h"
#include "lines.h"
#include "pix.h"

#include <string>
#include <vector>

namespace winrt::tess {

// A local threshold turns the texture of a photograph or a pattern behind text into specks that
// the layout takes for text, and then little is read, and read with low confidence. Such a
// picture is read again with one global threshold, and the reading that has more confidently
// read characters is kept.
void reread_with_global_threshold(std::vector<Line>& lines, Pix* page, double scale,
                                  const std::string& key, const RecognizeOptions& options);

// In Japanese text, the combined model reads a Japanese word that it cannot make out well as
// Latin letters. Such words, read with low confidence, are read again with the Japanese model
// alone, and the more confident reading is kept.
void reread_latin_in_japanese(std::vector<Line>& lines, Pix* page, double scale, int thresholding,
                              const RecognizeOptions& options);

} // namespace winrt::tess
