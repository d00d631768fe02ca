#pragma once

// Decoding of pictures into the recogniser's picture record. Every limit is decided from the
// header before a pixel is decoded, and only as many bytes are read as the picture needs: the
// format from the first bytes, the size from the header, and a GIF only up to the end of its
// first frame.

#include "recognizer.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>

namespace winrt::tess {

// Reads up to `size` bytes at `offset` into `buffer`. The count is short only at the end of
// the data; a failure is the source's own error code, which the decoder hands back unchanged.
using ReadAt = std::function<std::expected<std::size_t, std::int32_t>(
    std::uint64_t offset, std::uint8_t* buffer, std::size_t size)>;

enum class ImageFormat { Png, Jpeg, Bmp, Gif, Webp };

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    // The size of the picture that decoding yields: for a GIF its first frame's, which need not
    // be the size of its logical screen.
    std::uint32_t width = 0, height = 0;
};

enum class DecodeFailure {
    NotAnImage, // none of the five formats
    BadImage,   // a broken header or broken pixel data
    TooLarge,   // more pixels than the decoder accepts
    ReadFailed, // the source failed; `code` holds its error
};

struct DecodeError {
    DecodeFailure failure = DecodeFailure::BadImage;
    std::int32_t code = 0;
};

// Tells the format from the first twelve bytes and reads the header, reading no more than the
// header needs. A picture of more than `max_pixels` pixels is TooLarge.
std::expected<ImageHeader, DecodeError> read_image_header(const ReadAt& read,
                                                          std::uint64_t max_pixels);

// Decodes the picture whose header `header` is (as read_image_header gave it) into BGRA rows.
// The bytes read are bounded by what a picture of that size can need, so a file with a small
// picture and a large tail costs no more than the picture.
std::expected<Image, DecodeError> decode_image(const ReadAt& read, const ImageHeader& header,
                                               std::uint64_t max_pixels);

// The most bytes decode_image reads for a picture of `pixels` pixels.
std::uint64_t max_image_bytes(std::uint64_t pixels);

// The pixels of the image file at `path` as BGRA rows, or a message when it cannot be read.
std::expected<Image, std::string> read_image_file(const std::string& path);

} // namespace winrt::tess
