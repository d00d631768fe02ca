// The icon containers of the installers: Windows .ico and macOS .icns, both holding PNG images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scribolt::tools {

struct SizedPng {
    std::uint32_t size = 0;
    std::vector<std::uint8_t> png;
};

// The images in the given order; sizes up to 256.
std::vector<std::uint8_t> ico_file(const std::vector<SizedPng>& images);

// Each image under its four-letter type ("ic07" for 128 pixels, ...).
struct TypedPng {
    std::string type;
    std::vector<std::uint8_t> png;
};
std::vector<std::uint8_t> icns_file(const std::vector<TypedPng>& images);

} // namespace scribolt::tools
