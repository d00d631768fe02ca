#include "image_file.h"

#include "pix.h"

#include <cstddef>

namespace winrt::tess {

std::expected<Image, std::string> read_image_file(const std::string& path) {
    PixPtr pix(pixRead(path.c_str()));
    if (pix == nullptr) {
        return std::unexpected("cannot decode " + path);
    }
    PixPtr rgba(pixConvertTo32(pix.get()));
    if (rgba == nullptr) {
        return std::unexpected("cannot convert " + path);
    }
    Image image;
    image.width = static_cast<std::uint32_t>(pixGetWidth(rgba.get()));
    image.height = static_cast<std::uint32_t>(pixGetHeight(rgba.get()));
    image.stride = image.width * 4;
    image.bgra.resize(static_cast<std::size_t>(image.stride) * image.height);
    const bool has_alpha = pixGetSpp(rgba.get()) == 4;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const l_uint32* row =
            pixGetData(rgba.get()) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(rgba.get());
        std::uint8_t* out = image.bgra.data() + static_cast<std::size_t>(y) * image.stride;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            l_int32 r = 0, g = 0, b = 0, a = 0;
            extractRGBAValues(row[x], &r, &g, &b, &a);
            out[4 * x + 0] = static_cast<std::uint8_t>(b);
            out[4 * x + 1] = static_cast<std::uint8_t>(g);
            out[4 * x + 2] = static_cast<std::uint8_t>(r);
            out[4 * x + 3] = has_alpha ? static_cast<std::uint8_t>(a) : 255;
        }
    }
    return image;
}

} // namespace winrt::tess
