// Base64 in its standard alphabet with padding (RFC 4648, section 4).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace scribolt::tools {

std::string base64(std::span<const std::uint8_t> bytes);

} // namespace scribolt::tools
