// The decoded picture: the record that the imaging classes hand out and the recogniser reads.
// It is plain data in a header of its own, so that the imaging interface does not depend on the
// recognition backend, nor the backend on the interface.
#pragma once

#include <cstdint>
#include <vector>

namespace winrt {

// A decoded picture: BGRA8 pixels, `stride` bytes per row, `height` rows.
struct Image {
    std::uint32_t width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> bgra;
};

} // namespace winrt
