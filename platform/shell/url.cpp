#include "url.h"

#include "base/handle.h"

#include <glib.h>

namespace shell {
namespace {

using UriPtr = base::handle<GUri, g_uri_unref>;
using ErrorPtr = base::handle<GError, g_error_free>;
using BytesPtr = base::handle<GBytes, g_bytes_unref>;
// Text that GLib allocated for the caller.
void free_text(char* text) {
    g_free(text);
}
using TextPtr = base::handle<char, free_text>;

// The components are taken as written; GLib only checks their escapes.
constexpr GUriFlags kFlags = G_URI_FLAGS_ENCODED;

std::string lower(const char* text) {
    const auto lowered = TextPtr::adopt(g_ascii_strdown(text, -1));
    return lowered.get();
}

std::optional<std::string> text_of(const char* component) {
    if (!component) {
        return std::nullopt;
    }
    return std::string(component);
}

// A registered name of RFC 3986: unreserved characters and sub-delimiters. GLib has already
// decoded its escapes, so an escaped space or slash is refused as one written plainly.
bool valid_host_name(std::string_view host) {
    constexpr std::string_view allowed = "-._~!$&'()*+,;=";
    for (const char c : host) {
        if (!g_ascii_isalnum(c) && allowed.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

base::Result<Url, UrlError> parse_url(std::string_view text) {
    const std::string terminated(text);
    ErrorPtr error;
    const auto uri = UriPtr::adopt(g_uri_parse(terminated.c_str(), kFlags, error.out()));
    if (!uri) {
        return std::unexpected(UrlError{error->message});
    }
    Url url;
    url.scheme = lower(g_uri_get_scheme(uri.get()));
    url.userinfo = text_of(g_uri_get_userinfo(uri.get()));
    url.query = text_of(g_uri_get_query(uri.get()));
    url.fragment = text_of(g_uri_get_fragment(uri.get()));
    url.path = g_uri_get_path(uri.get());
    if (const char* host = g_uri_get_host(uri.get())) {
        url.host = lower(host);
        // GLib checked an address in brackets, the one place where a ":" can stand in a host.
        const bool ipv6 = url.host.find(':') != std::string::npos;
        if (!ipv6 && !valid_host_name(url.host)) {
            return std::unexpected(UrlError{"invalid character in host name"});
        }
        if (url.host.empty() && url.scheme != "file") {
            return std::unexpected(UrlError{"empty host"});
        }
        if (url.path.empty()) {
            url.path = "/";
        }
    }
    if (const int port = g_uri_get_port(uri.get()); port >= 0) {
        url.port = static_cast<std::uint16_t>(port); // GLib refuses ports above 65535
    }
    return url;
}

std::string to_string(const Url& url) {
    // An opaque URL has no authority; a hierarchical one always has, if only an empty host, as
    // "file:///tmp" has. "file:x" is an opaque file URL: its path does not start with "/", and
    // no authority can stand before such a path.
    const bool hierarchical =
        !url.host.empty() || (url.scheme == "file" && url.path.starts_with('/'));
    const auto text = TextPtr::adopt(g_uri_join(
        kFlags, url.scheme.c_str(), url.userinfo ? url.userinfo->c_str() : nullptr,
        hierarchical ? url.host.c_str() : nullptr, url.port ? *url.port : -1, url.path.c_str(),
        url.query ? url.query->c_str() : nullptr, url.fragment ? url.fragment->c_str() : nullptr));
    // GLib refuses only components that no parse gives (an authority before a relative path).
    return text ? std::string(text.get()) : std::string();
}

std::string percent_decode(std::string_view text) {
    // GLib refuses a text with a "%" that starts no escape; written as "%25" first, such a "%"
    // decodes to itself.
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool escape = text[i] == '%' && i + 2 < text.size() &&
                            g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2]);
        escaped += escape || text[i] != '%' ? std::string_view(&text[i], 1) : "%25";
    }
    const auto bytes = BytesPtr::adopt(g_uri_unescape_bytes(
        escaped.data(), static_cast<gssize>(escaped.size()), nullptr, nullptr));
    if (!bytes) {
        return std::string(text); // not reached: every "%" now starts an escape
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data, size);
}

} // namespace shell
