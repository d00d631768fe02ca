#include "asset_scheme.h"

namespace shell {

std::expected<ServedAsset, std::string> resolve_asset_request(const Assets& assets,
                                                              std::string_view path) {
    std::string key = path == "/" || path.empty() ? "/index.html" : std::string(path);
    auto bytes = assets.get(key);
    if (!bytes) {
        bytes = assets.get("/index.html");
    }
    if (!bytes) {
        return std::unexpected("asset not found: " + std::string(path));
    }
    std::string mime = "text/html";
    if (key.ends_with(".js")) {
        mime = "text/javascript";
    } else if (key.ends_with(".css")) {
        mime = "text/css";
    } else if (key.ends_with(".png")) {
        mime = "image/png";
    } else if (key.ends_with(".svg")) {
        mime = "image/svg+xml";
    } else if (key.ends_with(".json")) {
        mime = "application/json";
    }
    return ServedAsset{std::move(*bytes), mime};
}

} // namespace shell
