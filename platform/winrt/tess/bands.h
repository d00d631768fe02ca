#pragma once

// Running the engine over a prepared page: the settings handed to the engine with a picture, and
// the page cut into bands of whole lines that engines read at the same time. The re-read
// policies hand pictures to engines the same way, so this is shared by them and the driver.

#include "engine.h"
#include "lines.h"
#include "pix.h"

#include <string>

namespace winrt::tess {

// Hands a picture to the engine with the settings of a recognition.
void set_picture(tesseract::TessBaseAPI& api, Pix* pix, double scale, int segmentation,
                 int thresholding, const RecognizeOptions& options);

// Recognises a picture on the engine as it was handed over, falling back from a local threshold
// to the global one should the first fail; false when both fail.
bool recognize_set(tesseract::TessBaseAPI& api, Pix* pix, double scale, int segmentation,
                   int thresholding, const RecognizeOptions& options);

// Recognises the prepared page in bands of whole lines at the same time on engines of their
// own, which divides the time of a full page by the number of bands. The lines come back with
// their boxes in the page, each band's blocks numbered apart from the others'.
Lines recognize_bands(Pix* page, double scale, const std::string& key, int thresholding,
                      const RecognizeOptions& options);

} // namespace winrt::tess
