// A small URL parser for the absolute URLs the shell's configuration holds (scheme, host, port,
// path, query, fragment). It accepts hierarchical URLs ("http://localhost:1420/") and opaque
// ones ("mailto:someone@example.org").
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Url {
    std::string scheme; // lower case
    std::string host;   // lower case; empty for opaque URLs
    std::optional<std::uint16_t> port;
    std::string path; // "/" at least for hierarchical URLs
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool operator==(const Url&) const = default;
};

struct UrlError {
    std::string message;
};

std::expected<Url, UrlError> parse_url(std::string_view text);
std::string to_string(const Url& url);

} // namespace shell
