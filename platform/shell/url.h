// Absolute URLs as the shell's configuration holds them: scheme, user information, host, port,
// path, query and fragment. Hierarchical URLs ("http://localhost:1420/", "http://[::1]:8080/")
// and opaque ones ("mailto:someone@example.org") are both accepted.
//
// Parsing follows RFC 3986 (GLib's URI parser does the splitting). The components are kept in
// their escaped form, so that printing a parsed URL and parsing it again gives the same URL.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Url {
    std::string scheme;                  // lower case
    std::optional<std::string> userinfo; // "user" or "user:password", as written before "@"
    std::string host; // lower case, an IPv6 address without its brackets; empty for opaque URLs
    std::optional<std::uint16_t> port;
    std::string path; // "/" at least for hierarchical URLs
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool operator==(const Url&) const = default;
};

struct UrlError {
    std::string message;
};

// Refuses relative references, a malformed escape, port or IPv6 address, an empty host (except
// for "file:" URLs) and a host with a character that a host name cannot hold, such as a space.
base::Result<Url, UrlError> parse_url(std::string_view text);
std::string to_string(const Url& url);

// Decodes every "%XY" escape of the text into its byte. A "%" that does not start an escape
// stands for itself. The result may hold any bytes, NUL and invalid UTF-8 included.
std::string percent_decode(std::string_view text);

} // namespace shell
