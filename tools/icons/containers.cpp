/*
 * Packs finished PNG images into the two container formats. The .ico writer puts a directory of
 * fixed-size entries first and all image data behind it; the .icns writer has no directory and
 * heads each image with its type and length. Numbers are split into bytes by shifting, so the
 * host's byte order does not matter: .ico fields are little-endian, .icns lengths big-endian.
 */
#include "containers.h"

namespace scribolt::tools {
namespace {

void put16le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32le(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16le(out, v & 0xffff);
    put16le(out, v >> 16);
}

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

} // namespace

std::vector<std::uint8_t> ico_file(const std::vector<SizedPng>& images) {
    std::vector<std::uint8_t> out;
    put16le(out, 0); // reserved
    put16le(out, 1); // an icon, not a cursor
    put16le(out, static_cast<std::uint32_t>(images.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per image: with six images,
    // the first starts at 6 + 16 * 6 = 102.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& image : images) {
        // A width or height of 256 is written as 0.
        out.push_back(static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size));
        out.push_back(static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size));
        out.push_back(0); // no palette
        out.push_back(0); // reserved
        put16le(out, 1);  // colour planes
        put16le(out, 32); // bits per pixel
        put32le(out, static_cast<std::uint32_t>(image.png.size()));
        put32le(out, offset);
        offset += static_cast<std::uint32_t>(image.png.size());
    }
    // The data must follow in the order of the entries, because the offsets were added up in that
    // order.
    for (const auto& image : images) {
        out.insert(out.end(), image.png.begin(), image.png.end());
    }
    return out;
}

std::vector<std::uint8_t> icns_file(const std::vector<TypedPng>& images) {
    std::vector<std::uint8_t> body;
    for (const auto& image : images) {
        body.insert(body.end(), image.type.begin(), image.type.end());
        // The length includes the four type bytes and its own four, hence the 8.
        put32be(body, static_cast<std::uint32_t>(8 + image.png.size()));
        body.insert(body.end(), image.png.begin(), image.png.end());
    }
    std::vector<std::uint8_t> out = {'i', 'c', 'n', 's'};
    put32be(out, static_cast<std::uint32_t>(8 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace scribolt::tools
