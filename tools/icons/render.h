// Renders the icon's SVG sources with librsvg onto cairo image surfaces and writes them as PNG.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace scribolt::tools {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    std::uint32_t size = 0; // width and height
    Bytes rgba;             // rows from the top, straight (not premultiplied) alpha
};

// The picture at `size` x `size` pixels, the SVG's view box filling the square.
std::expected<Image, std::string> render_svg(const std::filesystem::path& svg, std::uint32_t size);

// 8-bit RGBA, by cairo's PNG writer.
std::expected<Bytes, std::string> png_rgba(const std::filesystem::path& svg, std::uint32_t size);

// 8-bit grey with alpha, by libpng: cairo's writer has no such form. Fails unless every pixel
// is grey.
std::expected<Bytes, std::string> png_grey_alpha(const std::filesystem::path& svg,
                                                 std::uint32_t size);

} // namespace scribolt::tools
