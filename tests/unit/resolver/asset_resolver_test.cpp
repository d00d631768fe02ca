/*
 * Runs resolve_asset over a small in-memory set of files and checks which file answers a request,
 * under which content type and with which bytes. FakeAssets stands in for the real asset source
 * and notes each key it is asked for, so the order of the fallbacks can be compared as well as the
 * result. The log callback is the second way to watch the search: the tests that care about it
 * collect its lines, the others pass one that does nothing. Because the record of keys grows with
 * every look-up, a test has to compare it before it calls get() itself.
 */
#include "shell/asset_resolver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using shell::AssetLogLevel;
using shell::resolve_asset;

// The length comes from the view, so a std::string keeps its NUL bytes here while a bare literal
// would end at the first one. Chars from 0x80 up become the same byte value whether char is signed
// or not.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// A set of plain files that remembers which keys were asked for.
class FakeAssets final : public shell::Assets {
public:
    // std::less<> lets get() search with a string_view without building a std::string first.
    explicit FakeAssets(std::map<std::string, std::vector<std::uint8_t>, std::less<>> files)
        : files_(std::move(files)) {}

    void setup() override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        // Noted before the look-up, so misses are recorded too. The list is mutable because the
        // interface makes get() const.
        asked.emplace_back(key);
        const auto it = files_.find(key);
        if (it == files_.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    // Visits nothing although files_ has entries, so the files can be seen through get() alone.
    void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<shell::ScriptDigest> digests(std::string_view) const override { return {}; }

    mutable std::vector<std::string> asked;

private:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files_;
};

// The length is given because the text holds NUL bytes, at which a plain literal would be cut: 8
// bytes up to the second "\n", 4 up to the last "\r" and 4 for "IHDR" make 16.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

FakeAssets page() {
    return FakeAssets({
        {"/index.html", bytes_of("<!doctype html>entry")},
        {"/about.html", bytes_of("<p>about</p>")},
        {"/docs/index.html", bytes_of("<p>docs</p>")},
        {"/_app/immutable/entry/app.js", bytes_of("export {};")},
        {"/_app/immutable/assets/0.css", bytes_of("body{}")},
        {"/_app/version.json", bytes_of("{\"version\":\"1\"}")},
        {"/favicon.png", bytes_of(kPng)},
        {"/emblem.svg", bytes_of("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")},
        // An SVG whose first bytes happen to look like a PNG is still served as SVG.
        {"/odd.svg", bytes_of(kPng)},
        {"/picture.png", bytes_of("not really a picture")},
        {"/notes", bytes_of("plain words")},
        {"/data.xyz", bytes_of("unknown kind")},
        {"/a b/ü.js", bytes_of("spaced();")},
        {"/\xEF\xBF\xBD.js", bytes_of("replaced();")},
    });
}

struct Case {
    std::string_view request;
    std::vector<std::string> asked; // the keys tried, in order
    std::string_view mime_type;
};

// The last key in each list is the one that was found, and the search stops there: "/docs/" ends
// at "/docs/index.html" and never asks for "/index.html". For "/about//" one slash goes, and the
// ".html" and "/index.html" endings are then tried on what is left, hence the odd key
// "/about/.html".
TEST(AssetResolver, FallbacksAndContentTypes) {
    const Case cases[] = {
        {"/", {"/index.html"}, "text/html"},
        {"", {"/index.html"}, "text/html"},
        {"/_app/immutable/entry/app.js", {"/_app/immutable/entry/app.js"}, "text/javascript"},
        {"/_app/immutable/assets/0.css", {"/_app/immutable/assets/0.css"}, "text/css"},
        {"/_app/version.json", {"/_app/version.json"}, "application/json"},
        // By signature, whatever the extension says; except for SVG, which goes by name.
        {"/favicon.png", {"/favicon.png"}, "image/png"},
        {"/emblem.svg", {"/emblem.svg"}, "image/svg+xml"},
        {"/odd.svg", {"/odd.svg"}, "image/svg+xml"},
        {"/picture.png", {"/picture.png"}, "image/png"},
        {"/notes", {"/notes"}, "text/html"},
        {"/data.xyz", {"/data.xyz"}, "text/html"},
        // The fallbacks, and the type that the requested path's extension gives.
        {"/about", {"/about", "/about.html"}, "text/html"},
        {"/docs/", {"/docs", "/docs.html", "/docs/index.html"}, "text/html"},
        {"/no/such/page",
         {"/no/such/page", "/no/such/page.html", "/no/such/page/index.html", "/index.html"},
         "text/html"},
        {"/missing.js",
         {"/missing.js", "/missing.js.html", "/missing.js/index.html", "/index.html"},
         "text/javascript"},
        // Only one trailing "/" is dropped; percent escapes are decoded; "\" separates parts.
        {"/about//", {"/about", "/about/.html", "/about/index.html", "/index.html"}, "text/html"},
        {"/a%20b/%C3%BC.js", {"/a b/ü.js"}, "text/javascript"},
        {"/_app%2Fversion.json", {"/_app/version.json"}, "application/json"},
        {"/_app\\version.json", {"/_app/version.json"}, "application/json"},
        {"/%5C_app%5Cversion.json", {"/_app/version.json"}, "application/json"},
        {"/%zz.js",
         {"/%zz.js", "/%zz.js.html", "/%zz.js/index.html", "/index.html"},
         "text/javascript"},
        // A byte that is not UTF-8 becomes U+FFFD before the look-up.
        {"/%FF.js", {"/\xEF\xBF\xBD.js"}, "text/javascript"},
    };
    for (const auto& c : cases) {
        // A new set for each row, so that asked starts out empty.
        FakeAssets assets = page();
        const auto resolved = resolve_asset(assets, c.request, [](AssetLogLevel, auto) {});
        ASSERT_TRUE(resolved.has_value()) << c.request;
        EXPECT_EQ(assets.asked, c.asked) << c.request;
        EXPECT_EQ(resolved->mime_type, c.mime_type) << c.request;
        // This must be a copy: the get() on the next line appends to asked, which may move its
        // elements and leave a reference dangling. It also adds a key, so asked is compared before
        // it.
        const std::string found = assets.asked.back();
        EXPECT_EQ(resolved->bytes, *assets.get(found)) << c.request;
    }
}

// The lines name the path without its leading "/". Three of the four candidates miss and give one
// line each; the fourth, index.html, is found and logs nothing.
TEST(AssetResolver, EachMissIsLoggedWithTheNextCandidate) {
    FakeAssets assets = page();
    std::vector<std::pair<AssetLogLevel, std::string>> lines;
    const auto resolved = resolve_asset(assets, "/no/page", [&](AssetLogLevel level, auto text) {
        lines.emplace_back(level, std::string(text));
    });
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->bytes, bytes_of("<!doctype html>entry"));
    const std::vector<std::pair<AssetLogLevel, std::string>> expected = {
        {AssetLogLevel::debug, "asset `no/page` not found; fallback to no/page.html"},
        {AssetLogLevel::debug, "asset `no/page` not found; fallback to no/page/index.html"},
        {AssetLogLevel::debug, "asset `no/page` not found; fallback to index.html"},
    };
    EXPECT_EQ(lines, expected);
}

TEST(AssetResolver, NotFoundWhenEvenTheEntryDocumentIsMissing) {
    // With no index.html all four candidates miss: three debug lines that name the next candidate,
    // then one error line, as nothing is left to try.
    FakeAssets assets({{"/app.js", bytes_of("x")}});
    std::vector<std::pair<AssetLogLevel, std::string>> lines;
    const auto resolved = resolve_asset(assets, "/gone", [&](AssetLogLevel level, auto text) {
        lines.emplace_back(level, std::string(text));
    });
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().path, "gone");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(),
              std::make_pair(AssetLogLevel::error, std::string("asset `gone` not found")));
}

TEST(AssetResolver, HtmlFilesAreHandedOnAsValidUtf8) {
    struct TextCase {
        std::string_view stored;
        std::string_view served;
    };
    // Some literals are split because a hex escape takes every hex digit that follows, so "\xFFb"
    // would be read as one escape. The row with F4 90 80 80 would encode U+110000, just past the
    // last code point U+10FFFF, and each of its four bytes is replaced on its own.
    const TextCase cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        // A cut-short sequence is one replacement; a stray continuation byte is one each.
        {"a\xE6\x97"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Overlong forms and surrogates are not UTF-8.
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xF0\x9F\x98", "end\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // The same bytes are stored under both names, so a difference in what is served can come
        // only from the kind of file.
        FakeAssets assets({{"/index.html", bytes_of(c.stored)}, {"/raw.js", bytes_of(c.stored)}});
        const auto html = resolve_asset(assets, "/", [](AssetLogLevel, auto) {});
        ASSERT_TRUE(html.has_value());
        EXPECT_EQ(html->bytes, bytes_of(c.served)) << c.stored;
        // Other files are handed on byte for byte.
        const auto script = resolve_asset(assets, "/raw.js", [](AssetLogLevel, auto) {});
        ASSERT_TRUE(script.has_value());
        EXPECT_EQ(script->bytes, bytes_of(c.stored));
    }
}

} // namespace
