// Paints a layer of the drawing into pixels, smoothing edges by sampling each pixel on a grid.
#pragma once

#include "drawing.h"

#include <cstdint>
#include <vector>

namespace scribolt::tools {

struct Image {
    std::uint32_t size = 0;         // width and height
    std::vector<std::uint8_t> rgba; // rows from the top, straight (not premultiplied) alpha
};

Image render(const std::vector<Figure>& figures, double canvas, std::uint32_t size);

} // namespace scribolt::tools
