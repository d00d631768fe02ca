// Temporary: answers a request of the application's own scheme from the assets.
#pragma once

#include "assets.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ServedAsset {
    std::vector<std::uint8_t> bytes;
    std::string mime_type;
};

std::expected<ServedAsset, std::string> resolve_asset_request(const Assets& assets,
                                                              std::string_view path);

} // namespace shell
