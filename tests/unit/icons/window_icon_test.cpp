#include "icons/window_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>

namespace {

using Rgba = std::array<std::uint8_t, 4>;

Rgba pixel(const scribolt::WindowIcon& icon, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * icon.width + x) * 4;
    return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

TEST(WindowIcon, SizeAndKnownPixels) {
    const auto icon = scribolt::default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(pixel(icon, 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(icon, 16, 16), (Rgba{100, 200, 246, 255})); // the card's sky blue
    // The same static pixels every time, never a copy.
    EXPECT_EQ(scribolt::default_window_icon().rgba.data(), icon.rgba.data());
}

// The rounded square fills the icon: the six pixels in each corner that its rounding leaves out
// are the only fully transparent ones, and the corners' edge pixels are partly transparent.
TEST(WindowIcon, OnlyTheTwentyFourCornerPixelsAreClear) {
    const auto icon = scribolt::default_window_icon();
    std::set<std::pair<std::uint32_t, std::uint32_t>> corner;
    for (const auto& [x, y] :
         {std::pair{0u, 0u}, {1u, 0u}, {2u, 0u}, {0u, 1u}, {1u, 1u}, {0u, 2u}}) {
        corner.insert({x, y});
        corner.insert({31 - x, y});
        corner.insert({x, 31 - y});
        corner.insert({31 - x, 31 - y});
    }
    ASSERT_EQ(corner.size(), 24u);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            const Rgba p = pixel(icon, x, y);
            if (corner.contains({x, y})) {
                EXPECT_EQ(p, (Rgba{0, 0, 0, 0})) << x << "," << y;
            } else {
                EXPECT_GT(p[3], 0) << x << "," << y;
            }
        }
    }
    for (const auto& [x, y] : {std::pair{3u, 0u}, {0u, 3u}, {2u, 1u}, {28u, 31u}}) {
        EXPECT_LT(pixel(icon, x, y)[3], 255) << x << "," << y;
    }
}

} // namespace
