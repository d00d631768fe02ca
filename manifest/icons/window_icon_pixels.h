// The window icon's pixels, rendered from the icon's SVG source when the program is built.
#pragma once

#include <array>
#include <cstdint>

namespace scribolt::icons {

inline constexpr std::uint32_t kWindowIconSize = 32;

extern const std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> kWindowIconPixels;

} // namespace scribolt::icons
