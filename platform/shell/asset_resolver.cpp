/*
 * Finds the embedded asset for a requested path and works out its content type. The path is
 * cleaned and turned into a list of candidates, which are looked up in order through key_of until
 * one has data. The type comes from the leading bytes where they carry a known signature and from
 * the file extension otherwise. HTML is passed through the UTF-8 helper before it is returned.
 * Progress and failure go to the log sink that the caller supplies.
 */
#include "asset_resolver.h"

#include "url.h"
#include "utf/utf.h"

#include <array>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace shell {
namespace {

// "/" followed by the parts of the path, which "/" or "\" separate. Empty parts and "." parts
// name no folder and are left out, as a file path splits into its parts.
std::string key_of(std::string_view path) {
    std::string key;
    std::size_t start = 0;
    // The bound includes the end of the path, where the last part is empty and skipped; start then
    // moves past the size and ends the loop. For example "a//b/./c.js" gives "/a/b/c.js", and an
    // empty path gives "/".
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            key += '/';
            key += part;
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

bool starts_with_bytes(const std::vector<std::uint8_t>& bytes, std::string_view prefix,
                       std::size_t offset = 0) {
    // The length check covers the offset too, so the reads below stay inside the data: "WEBP" at
    // offset 8 needs at least 12 bytes.
    if (bytes.size() < offset + prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (bytes[offset + i] != static_cast<std::uint8_t>(prefix[i])) {
            return false;
        }
    }
    return true;
}

// The content type that a file's leading bytes prove, for the binary formats that have a
// signature; nothing for text.
std::optional<std::string_view> sniffed_type(const std::vector<std::uint8_t>& bytes) {
    using namespace std::string_view_literals;
    if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n"sv)) {
        return "image/png";
    }
    if (starts_with_bytes(bytes, "\xFF\xD8\xFF"sv)) {
        return "image/jpeg";
    }
    if (starts_with_bytes(bytes, "GIF87a"sv) || starts_with_bytes(bytes, "GIF89a"sv)) {
        return "image/gif";
    }
    if (starts_with_bytes(bytes, "RIFF"sv) && starts_with_bytes(bytes, "WEBP"sv, 8)) {
        return "image/webp";
    }
    // Two letters alone would also fit ordinary text, so the four zero bytes at offset 6 and a
    // minimum length are required as well.
    if (starts_with_bytes(bytes, "BM"sv) && starts_with_bytes(bytes, "\0\0\0\0"sv, 6) &&
        bytes.size() >= 26) {
        return "image/bmp";
    }
    // The sv suffix matters here: it takes the length from the literal, while a conversion from a
    // plain C string would stop at the first zero byte and give an empty prefix that fits
    // everything.
    if (starts_with_bytes(bytes, "\0\0\1\0"sv) && bytes.size() >= 22) {
        return "image/vnd.microsoft.icon";
    }
    if (starts_with_bytes(bytes, "wOFF"sv)) {
        return "font/woff";
    }
    if (starts_with_bytes(bytes, "wOF2"sv)) {
        return "font/woff2";
    }
    if (starts_with_bytes(bytes, "%PDF-"sv)) {
        return "application/pdf";
    }
    if (starts_with_bytes(bytes, "\0asm"sv)) {
        return "application/wasm";
    }
    return std::nullopt;
}

// Looks only at the last part of the path, so a dot in a folder name does not count. A name
// without a dot and an extension missing from the table both give "text/html".
std::string_view type_by_extension(std::string_view path) {
    const std::size_t last_part = path.find_last_of("/\\");
    const std::string_view name =
        last_part == std::string_view::npos ? path : path.substr(last_part + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return "text/html";
    }
    std::string extension(name.substr(dot + 1));
    // Only ASCII letters are lowered, which is enough for the table and does not depend on the
    // locale: "PNG" finds "png".
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> known = {{
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/vnd.microsoft.icon"},
        {"txt", "text/plain"},
        {"wasm", "application/wasm"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
    }};
    for (const auto& [ext, type] : known) {
        if (extension == ext) {
            return type;
        }
    }
    return "text/html";
}

} // namespace

// Errors are printed regardless of the environment. The variable is read again for each debug
// message, and an unset one counts as empty, which keeps debug messages quiet.
void default_asset_log(AssetLogLevel level, std::string_view message) {
    if (level == AssetLogLevel::debug) {
        // The desktop's usual switch for debug messages: "all", or a list naming "shell".
        const char* setting = std::getenv("G_MESSAGES_DEBUG");
        const std::string_view domains = setting ? setting : "";
        if (domains != "all" && domains.find("shell") == std::string_view::npos) {
            return;
        }
        std::cerr << "[debug] " << message << '\n';
        return;
    }
    std::cerr << "[error] " << message << '\n';
}

base::Result<ResolvedAsset, AssetNotFound>
resolve_asset(const Assets& assets, std::string_view request_path, const AssetLogSink& log) {
    // Removes one trailing slash, so "/" becomes empty and is then served as "index.html".
    if (request_path.ends_with('/')) {
        request_path.remove_suffix(1);
    }
    std::string path = utf::valid_utf8(percent_decode(request_path));
    if (path.empty()) {
        path = "index.html";
    } else if (path.starts_with('/')) {
        path.erase(0, 1);
    }

    // For "docs/guide" the order is "docs/guide", "docs/guide.html", "docs/guide/index.html" and
    // then "index.html". The last one lets a page that does its own routing answer unknown paths,
    // and it means the lookup fails only when that file is absent too.
    const std::array<std::string, 4> candidates = {path, path + ".html", path + "/index.html",
                                                   "index.html"};
    std::optional<std::vector<std::uint8_t>> bytes;
    std::string key;
    // The loop ends at the first hit, so key still names the asset that was found; the HTML test
    // further down relies on this.
    for (std::size_t i = 0; i < candidates.size() && !bytes; ++i) {
        key = key_of(candidates[i]);
        bytes = assets.get(key);
        if (!bytes && i + 1 < candidates.size()) {
            log(AssetLogLevel::debug,
                "asset `" + path + "` not found; fallback to " + candidates[i + 1]);
        }
    }
    if (!bytes) {
        log(AssetLogLevel::error, "asset `" + path + "` not found");
        return std::unexpected(AssetNotFound{path});
    }

    std::string mime_type;
    // A signature outranks the extension, so PNG data requested as "logo.jpg" is sent as
    // "image/png". SVG is text and has no signature in the list, so its type is left to the
    // extension.
    const auto sniffed = path.ends_with(".svg") ? std::nullopt : sniffed_type(*bytes);
    mime_type = sniffed ? std::string(*sniffed) : std::string(type_by_extension(path));

    // Tests the key rather than the requested path, so "about" served from "/about.html" is
    // covered. The text is a separate string, which matters because a vector must not be assigned
    // from a range of its own elements.
    if (key.ends_with(".html")) {
        const std::string text = utf::valid_utf8(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        bytes->assign(text.begin(), text.end());
    }
    return ResolvedAsset{std::move(*bytes), std::move(mime_type)};
}

} // namespace shell
