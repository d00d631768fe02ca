// PNG encoding of rendered pictures (8 bits a channel, no ancillary chunks, so the same
// picture always gives the same bytes).
#pragma once

#include "raster.h"

#include <cstdint>
#include <vector>

namespace scribolt::tools {

std::vector<std::uint8_t> encode_png_rgba(const Image& image);

// Grey with alpha: the grey level is taken from the red channel, the picture being grey.
std::vector<std::uint8_t> encode_png_grey_alpha(const Image& image);

} // namespace scribolt::tools
