#include "url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace shell {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool valid_scheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    return std::ranges::all_of(
        s, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

} // namespace

std::expected<Url, UrlError> parse_url(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::unexpected(UrlError{"relative URL without a base"});
    }
    if (!valid_scheme(text.substr(0, colon))) {
        return std::unexpected(UrlError{"invalid scheme"});
    }
    Url url;
    url.scheme = lower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (!rest.starts_with("//")) {
        url.path = std::string(rest); // an opaque URL such as mailto:
        return url;
    }
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (authority.find('@') != std::string_view::npos) {
        authority = authority.substr(authority.rfind('@') + 1);
    }
    const auto port_colon = authority.rfind(':');
    if (port_colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        const auto digits = authority.substr(port_colon + 1);
        authority = authority.substr(0, port_colon);
        if (!digits.empty()) {
            std::uint16_t port = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), port);
            if (ec != std::errc() || end != digits.data() + digits.size()) {
                return std::unexpected(UrlError{"invalid port number"});
            }
            url.port = port;
        }
    }
    if (authority.empty() && url.scheme != "file") {
        return std::unexpected(UrlError{"empty host"});
    }
    url.host = lower(authority);
    return url;
}

std::string to_string(const Url& url) {
    std::string out = url.scheme + ":";
    if (!url.host.empty() || url.scheme == "file") {
        out += "//" + url.host;
        if (url.port) {
            out += ":" + std::to_string(*url.port);
        }
    }
    out += url.path;
    if (url.query) {
        out += "?" + *url.query;
    }
    if (url.fragment) {
        out += "#" + *url.fragment;
    }
    return out;
}

} // namespace shell
