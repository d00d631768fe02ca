/*
 * Compares the assets compiled into the program with the built page on disk, then asks the
 * resolver for paths as a window would. Both sides must come from the same build, or the
 * comparison fails. The asset set knows exact keys only; choosing a media type and falling back to
 * the entry document are left to the resolver.
 */
#include "assets/embedded_assets.h"
#include "shell/asset_resolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every file of the built page by key, without the build's dot files.
std::map<std::string, Bytes> built_page() {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(PAGE_DIST)) {
        // Taken relative to the page folder, so a dot folder further up the path does not hide
        // every file.
        const fs::path relative = entry.path().lexically_relative(PAGE_DIST);
        bool hidden = false;
        for (const auto& part : relative) {
            // Looks at each part of the path, so a file with a plain name inside a dot folder is
            // skipped too.
            hidden = hidden || part.string().starts_with('.');
        }
        if (hidden || !entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        // The generic form has forward slashes on every platform, and the added one in front
        // completes the form of the table's keys.
        files["/" + relative.generic_string()] = {std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
    }
    return files;
}

TEST(PageAssets, TheTableHoldsExactlyTheBuiltPage) {
    const auto assets = scribolt::embedded_asset_set();
    const auto files = built_page();
    std::map<std::string, Bytes> table;
    assets->iterate([&](std::string_view key, std::span<const std::uint8_t> stored) {
        // A brotli stream that starts with these four bits was written with a 2^22-byte window.
        ASSERT_FALSE(stored.empty());
        // The lowest bit is set and the next three hold 5, which stands for 17 + 5 = 22 window
        // bits.
        EXPECT_EQ(stored[0] & 0x0F, 0x0B) << key;
        auto plain = assets->get(key);
        // A failed ASSERT leaves only this lambda and the iteration goes on; the file is then
        // absent from the map and the final comparison fails as well.
        ASSERT_TRUE(plain.has_value()) << key;
        table[std::string(key)] = std::move(*plain);
    });
    // Comparing whole maps finds missing, surplus and changed files at once.
    EXPECT_EQ(table, files);
}

TEST(PageAssets, TheEntryDocumentAnswersTheRootAndUnknownPaths) {
    const auto assets = scribolt::embedded_asset_set();
    const auto quiet = [](shell::AssetLogLevel, std::string_view) {};
    EXPECT_FALSE(assets->get("index.html").has_value());
    // An unknown path is answered with the same document as the root and not with an error.
    for (const std::string_view path : {"/", "/no/such/page"}) {
        const auto root = shell::resolve_asset(*assets, path, quiet);
        ASSERT_TRUE(root.has_value()) << path;
        EXPECT_EQ(root->mime_type, "text/html");
        EXPECT_EQ(root->bytes, *assets->get("/index.html"));
        const std::string text(root->bytes.begin(), root->bytes.end());
        EXPECT_TRUE(text.starts_with("<!doctype html>")) << text.substr(0, 40);
    }
}

TEST(PageAssets, FaviconIsAGreyPngServedAsSuch) {
    const auto assets = scribolt::embedded_asset_set();
    const auto favicon =
        shell::resolve_asset(*assets, "/favicon.png", [](shell::AssetLogLevel, auto) {});
    ASSERT_TRUE(favicon.has_value());
    EXPECT_EQ(favicon->mime_type, "image/png");
    const Bytes& png = favicon->bytes;
    // The checks below read up to index 25. After the 8-byte signature and 8 bytes of chunk length
    // and type, the width fills bytes 16 to 19 and the height 20 to 23; 19 and 23 are their lowest
    // bytes.
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(png[19], 128); // width and height, big-endian, in the header chunk
    EXPECT_EQ(png[23], 128);
    EXPECT_EQ(png[25], 4); // grey with alpha
}

TEST(PageAssets, DigestsHaveTheContentSecurityPolicyForm) {
    const auto assets = scribolt::embedded_asset_set();
    for (const auto& digest : assets->digests("/index.html")) {
        EXPECT_EQ(digest.text.size(), 53u);
        EXPECT_TRUE(digest.text.starts_with("'sha256-")) << digest.text;
        // 32 bytes are ten groups of three and two left over, so the base64 text ends in exactly
        // one "=".
        EXPECT_TRUE(digest.text.ends_with("='")) << digest.text;
    }
}

} // namespace
