/*
 * Encodes square pictures as PNG files, using zlib for the compression and checksums. Both public
 * functions go through encode, which writes the signature and header, filters the rows, compresses
 * them into a single IDAT chunk and closes with IEND. They differ in colour type and channel
 * count, and the grey one first reduces the pixels to two channels. A compression failure is
 * thrown as an exception.
 */
#include "png.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace scribolt::tools {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void chunk(std::vector<std::uint8_t>& out, std::string_view type,
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by choosing the one
// nearest to a + b - c. For 10, 20 and 12 the target is 18, the distances are 8, 2 and 6, and the
// result is 20. Ties must go to a, then b, as decoders repeat the same choice.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters each row with the filter whose output has the smallest sum of magnitudes, the usual
// heuristic that keeps gradients small after compression.
std::vector<std::uint8_t> filtered_rows(const std::vector<std::uint8_t>& pixels, std::uint32_t size,
                                        std::size_t channels) {
    const std::size_t stride = size * channels;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> zero(stride, 0);
    for (std::size_t y = 0; y < size; ++y) {
        const std::uint8_t* row = &pixels[y * stride];
        // The row above the first one counts as zeros.
        const std::uint8_t* up = y == 0 ? zero.data() : &pixels[(y - 1) * stride];
        std::vector<std::uint8_t> best;
        // A negative cost means that no filter has been tried yet, so filter 0 is accepted
        // whatever it costs.
        long best_cost = -1;
        for (std::uint8_t filter = 0; filter < 5; ++filter) {
            // Each row starts with its filter number, which the decoder needs to undo it.
            std::vector<std::uint8_t> line = {filter};
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const int a = i >= channels ? row[i - channels] : 0;
                const int b = up[i];
                const int c = i >= channels ? up[i - channels] : 0;
                const int predictor = filter == 0   ? 0
                                      : filter == 1 ? a
                                      : filter == 2 ? b
                                      : filter == 3 ? (a + b) / 2
                                                    : paeth(a, b, c);
                // The difference wraps modulo 256: 5 - 10 is stored as 251, and the cost below
                // counts it as 5, its distance from zero.
                const auto value = static_cast<std::uint8_t>(row[i] - predictor);
                line.push_back(value);
                cost += value < 128 ? value : 256 - value;
            }
            // The strict comparison keeps the lower filter number on a tie, so the choice is
            // repeatable.
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = std::move(line);
            }
        }
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels, std::uint32_t size,
                                 std::uint8_t colour_type, std::size_t channels) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, size);
    put32(header, size);
    header.insert(header.end(), {8, colour_type, 0, 0, 0});
    chunk(png, "IHDR", header);

    const auto raw = filtered_rows(pixels, size, channels);
    // compressBound gives the worst case, and compress2 then overwrites length with the size
    // really used; the buffer is cut to that before it becomes a chunk.
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(length);
    if (compress2(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    packed.resize(length);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

} // namespace

std::vector<std::uint8_t> encode_png_rgba(const Image& image) {
    // Colour type 6 is RGB with alpha and needs four channels; type 4, used below, is grey with
    // alpha and needs two. The pair must match or the rows have the wrong length.
    return encode(image.rgba, image.size, 6, 4);
}

std::vector<std::uint8_t> encode_png_grey_alpha(const Image& image) {
    std::vector<std::uint8_t> grey;
    grey.reserve(image.rgba.size() / 2);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        grey.push_back(image.rgba[i]);
        grey.push_back(image.rgba[i + 3]);
    }
    return encode(grey, image.size, 4, 2);
}

} // namespace scribolt::tools
