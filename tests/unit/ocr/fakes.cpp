/*
 * Builds an all-white 24-bit BMP in memory, 54 bytes of headers followed by the pixel rows.
 */
#include "fakes.h"

namespace fakes {
namespace {

// Lowest byte first, as BMP requires: 54 is written as 36 00 00 00.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(v >> (8 * i)));
    }
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

} // namespace

std::string bmp(std::uint32_t width, std::uint32_t height) {
    // Rows are padded to a multiple of four bytes: width 3 needs 9 and takes 12.
    const std::uint32_t row = (width * 3 + 3) & ~3u;
    std::string out = "BM";
    put32(out, 54 + row * height);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, row * height);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    out.append(static_cast<std::size_t>(row) * height, '\xFF');
    return out;
}

} // namespace fakes
