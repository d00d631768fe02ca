// The asset resolver: turns the path of a request to the application's own address into an
// embedded page file and the content type to serve it with.
#pragma once

#include "assets.h"

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ResolvedAsset {
    std::vector<std::uint8_t> bytes;
    std::string mime_type;
};

struct AssetNotFound {
    std::string path; // the decoded request path, without its leading "/"
};

enum class AssetLogLevel { debug, error };

using AssetLogSink = std::function<void(AssetLogLevel, std::string_view message)>;

// Writes errors to the standard error stream always, and debug lines only while the
// environment variable G_MESSAGES_DEBUG is "all" or names "shell".
void default_asset_log(AssetLogLevel level, std::string_view message);

// Resolves a request path such as "/", "/_app/version.json" or "/some%20page/". A path that
// names no file falls back to the path with ".html", then with "/index.html", then to
// "index.html"; each miss is logged at debug level and a final miss as an error.
base::Result<ResolvedAsset, AssetNotFound>
resolve_asset(const Assets& assets, std::string_view request_path,
              const AssetLogSink& log = default_asset_log);

} // namespace shell
