// The default icon of the program's windows.
#pragma once

#include <cstdint>
#include <span>

namespace scribolt {

struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba; // rows from the top, 4 bytes a pixel
};

WindowIcon default_window_icon();

} // namespace scribolt
