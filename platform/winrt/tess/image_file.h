#pragma once

// Decoding of an image file into the recogniser's picture record, for measuring and testing
// recognition on its own.

#include "recognizer.h"

#include <expected>
#include <string>

namespace winrt::tess {

// The pixels of the image file at `path` as BGRA rows, or a message when it cannot be read.
std::expected<Image, std::string> read_image_file(const std::string& path);

} // namespace winrt::tess
