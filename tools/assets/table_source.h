// Turns the built page folder into the C++ source of its asset table.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scribolt::tools {

struct PageFile {
    std::string key; // "/" and the path relative to the page folder, with "/" separators
    std::vector<std::uint8_t> plain;
};

// Every regular file below `folder`, ordered by key. Names that begin with "." (the build's
// stamp file, editor files) are not part of the page and are skipped, with their folders.
std::expected<std::vector<PageFile>, std::string>
read_page_folder(const std::filesystem::path& folder);

// One brotli stream at quality 9 with a 2^22-byte window.
std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> plain);

// The source of `const scribolt::assets::AssetData& scribolt::assets::<symbol>()`: the files in
// slot order and the digests of the inline scripts of the HTML files, in key order.
std::expected<std::string, std::string> table_source(const std::vector<PageFile>& files,
                                                     std::string_view symbol);

} // namespace scribolt::tools
