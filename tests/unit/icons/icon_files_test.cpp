/*
 * Checks the committed icon files in two ways. One test runs the icon generator into a temporary
 * folder and compares its output with the committed files byte for byte. The others parse the PNG,
 * ICO and ICNS headers directly, so they also catch a generator that consistently writes the wrong
 * size, format or order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error.
Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG and ICNS store numbers with the highest byte first: 00 00 01 00 is 256. Each byte is widened
// before its shift, so the top one cannot run into the sign bit of an int.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// ICO stores the lowest byte first. The 32-bit result lets two halves be joined without a cast.
std::uint32_t le16(const Bytes& b, std::size_t at) {
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}

struct PngHeader {
    std::uint32_t width, height;
    int bit_depth, colour_type;
};

PngHeader png_header(const Bytes& png) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The width therefore starts at 16, the height at 20, and depth and colour type
    // are bytes 24 and 25.
    EXPECT_GE(png.size(), 33u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    return {be32(png, 16), be32(png, 20), png[24], png[25]};
}

// A changed SVG source or generator must come with regenerated files
// (cmake --build <build folder> --target update_icons).
TEST(IconFiles, CommittedFilesMatchTheSources) {
    // The process id keeps test programs that run at the same time out of each other's folder.
    const fs::path out = fs::temp_directory_path() / ("scribolt-icons-" + std::to_string(getpid()));
    // Each path is quoted because the command goes through a shell, which would split a path at
    // its spaces.
    const std::string command = std::string("\"") + ICON_GEN + "\" \"" + ICON_SVG + "\" \"" +
                                EMBLEM_SVG + "\" files \"" + (out / "icons").string() + "\" \"" +
                                (out / "favicon.png").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name :
         {"32x32.png", "128x128.png", "128x128@2x.png", "icon.icns", "icon.ico"}) {
        EXPECT_EQ(read(fs::path(ICONS_DIR) / name), read(out / "icons" / name))
            << name << " is out of date";
    }
    EXPECT_EQ(read(FAVICON), read(out / "favicon.png")) << "favicon.png is out of date";
    fs::remove_all(out);
}

TEST(IconFiles, PicturesHaveTheirSizesAndFormats) {
    struct Case {
        fs::path file;
        std::uint32_t size;
        int colour_type; // 6 is RGBA, 4 is grey with alpha
    };
    // The @2x picture is 128 at double density, hence 256 pixels.
    const Case cases[] = {
        {fs::path(ICONS_DIR) / "32x32.png", 32, 6},
        {fs::path(ICONS_DIR) / "128x128.png", 128, 6},
        {fs::path(ICONS_DIR) / "128x128@2x.png", 256, 6},
        {FAVICON, 128, 4},
    };
    for (const auto& c : cases) {
        const auto header = png_header(read(c.file));
        EXPECT_EQ(header.width, c.size) << c.file;
        EXPECT_EQ(header.height, c.size) << c.file;
        EXPECT_EQ(header.bit_depth, 8) << c.file;
        EXPECT_EQ(header.colour_type, c.colour_type) << c.file;
    }
}

TEST(IconFiles, ContainersHoldTheirImagesInOrder) {
    const Bytes ico = read(fs::path(ICONS_DIR) / "icon.ico");
    // A 6-byte header and six entries of 16 bytes: 102 bytes at least.
    ASSERT_GE(ico.size(), 6u + 6 * 16);
    EXPECT_EQ(le16(ico, 2), 1u);
    ASSERT_EQ(le16(ico, 4), 6u);
    const std::uint32_t sizes[] = {32, 16, 24, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t length = le16(ico, entry + 8) | le16(ico, entry + 10) << 16;
        const std::uint32_t offset = le16(ico, entry + 12) | le16(ico, entry + 14) << 16;
        // Checked before the slice below, which would otherwise read past the end of the file.
        ASSERT_LE(offset + length, ico.size());
        const Bytes png(ico.begin() + offset, ico.begin() + offset + length);
        EXPECT_EQ(png_header(png).width, sizes[i]);
        // One byte cannot hold 256, so the format writes it as 0.
        EXPECT_EQ(ico[entry] == 0 ? 256u : ico[entry], sizes[i]);
    }

    const Bytes icns = read(fs::path(ICONS_DIR) / "icon.icns");
    ASSERT_GE(icns.size(), 8u);
    EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
    EXPECT_EQ(be32(icns, 4), icns.size());
    std::vector<std::string> types;
    // An element's length counts its own 8-byte header, so adding it leads straight to the next
    // element.
    for (std::size_t at = 8; at + 8 <= icns.size(); at += be32(icns, at + 4)) {
        types.emplace_back(icns.begin() + static_cast<std::ptrdiff_t>(at),
                           icns.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        // Runs before the loop's step, so a length of 0 ends the test instead of looping forever.
        ASSERT_GE(be32(icns, at + 4), 8u);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"icp4", "icp5", "icp6", "ic07", "ic08", "ic09"}));
}

} // namespace
