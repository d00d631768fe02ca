#pragma once

// The image handed to the engine: grey, dark text on a light background, and large enough for
// the engine's line recogniser, which reads text far better at a line height of a few dozen
// pixels than at the 11 to 16 pixels of screen text.

#include "pix.h"
#include "recognizer.h"

#include <cstdint>
#include <vector>

namespace winrt::tess {

struct PreprocessOptions {
    // Invert pictures whose background is dark, because the engine is trained on dark text.
    bool invert_dark = true;
    // Scale up so that the typical text line is about this high, in pixels; 0 keeps the size.
    double target_line_height = 40.0;
    // The largest factor of scaling up, and the largest side of the scaled picture.
    double max_scale = 2.0;
    std::uint32_t max_scaled_side = 8000;
    // Make text on solid coloured fills (buttons, banners, selected rows, title bars) dark on
    // white, as the rest of the picture is, whether it is lighter or darker than its fill.
    bool text_on_fills = true;
    // Erase the outlines of fields and buttons and the checkboxes and radio buttons in front of
    // labels, which the engine reads as "|" and as letters.
    bool erase_outlines = true;
    // Straighten a picture whose lines are measurably skewed.
    bool deskew = true;
};

// The 8-bit grey picture of a BGRA image, with transparent parts over white.
PixPtr grey_from_bgra(const Image& image);

// The height of a typical text line in a grey picture of dark text on light, in pixels; 0 when
// no text lines can be told apart.
double typical_line_height(Pix* grey);

// True when most of the grey picture is dark.
bool mostly_dark(Pix* grey);

// Rows at which a grey picture of dark text on light can be cut into at most `bands` bands of
// whole lines, each at least `min_height` rows high: the middle of blank gaps between lines,
// near equal shares of the height. Fewer cuts, or none, where no blank gap is near.
std::vector<l_int32> band_cuts(Pix* grey, int bands, l_int32 min_height);

// Finds solid fills darker than the page with text on them in a grey picture of dark text on
// light, and maps each so that its fill becomes white and its text black, whether the text is
// lighter or darker than the fill; gives the number of fills changed.
int text_on_fills(Pix* grey);

// The picture as it is handed to the engine, and the factor by which it was scaled.
struct Prepared {
    PixPtr pix;
    double scale = 1.0;
};
Prepared prepare(const Image& image, const PreprocessOptions& options);

} // namespace winrt::tess
