/*
 * Compiles the application's resource script with the real resource compiler and inspects the
 * binary result. The fixture does this once for all its tests: it runs the compiler, splits the
 * .res file into a map of resources and deletes the file. The tests then look up entries by type
 * and number and decode the version record, the icon group and the manifest. Lookups are asserted
 * before use, so a failed compile ends in failed tests, not exceptions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kIcon = 3;
constexpr std::uint16_t kGroupIcon = 14;
constexpr std::uint16_t kVersion = 16;
constexpr std::uint16_t kManifest = 24;
// 1033 is 0x409, the same language that the version record names below.
constexpr std::uint16_t kUsEnglish = 1033;

std::uint32_t le16(const Bytes& b, std::size_t at) {
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}
// The low half comes first: the bytes BD 04 EF FE give 0xFEEF04BD.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

struct Resource {
    std::uint16_t language = 0;
    Bytes data;
};

// Resources of a compiled .res file by (type, numeric name). Named (text) types or names do
// not occur in the script.
using Resources = std::map<std::pair<std::uint32_t, std::uint32_t>, Resource>;

// Reads a type or name field, which is either the mark 0xFFFF followed by a number or text ending
// in a zero unit. Both ways move the position past the field, so the caller can read what follows;
// text gives no value.
std::optional<std::uint32_t> ordinal(const Bytes& b, std::size_t& at) {
    if (le16(b, at) == 0xFFFF) {
        const std::uint32_t id = le16(b, at + 2);
        at += 4;
        return id;
    }
    while (le16(b, at) != 0) {
        at += 2;
    }
    at += 2;
    return std::nullopt;
}

Resources parse_res(const Bytes& b) {
    Resources out;
    std::size_t at = 0;
    // 32 bytes is the smallest header: two sizes (8), a numeric type and name (4 each) and 16
    // bytes of fixed fields. Anything shorter at the end is no entry.
    while (at + 32 <= b.size()) {
        const std::uint32_t data_size = le32(b, at);
        const std::uint32_t header_size = le32(b, at + 4);
        std::size_t field = at + 8;
        const auto type = ordinal(b, field);
        const auto name = ordinal(b, field);
        field = align4(field);
        // The language follows a 4-byte data version and 2 bytes of flags.
        const auto language = static_cast<std::uint16_t>(le16(b, field + 6));
        const std::size_t data = at + header_size;
        // A 32-bit .res file opens with an empty entry that only marks the format; its data size
        // of 0 drops it here.
        if (type && name && data_size > 0) {
            // The language is not part of the key, so a later entry with the same type and name
            // replaces the earlier one.
            out[{*type, *name}] = {
                language, Bytes(b.begin() + static_cast<std::ptrdiff_t>(data),
                                b.begin() + static_cast<std::ptrdiff_t>(data + data_size))};
        }
        // The stored size leaves out the padding, so the next entry is found by rounding up.
        at = align4(data + data_size);
    }
    return out;
}

// One block of the version record: a key, a value and child blocks.
struct VersionBlock {
    std::u16string key;
    Bytes value;
    std::u16string text; // the value read as text, for text values
    std::vector<VersionBlock> children;
};

// Reads the block at the given position and, by recursion, the blocks inside it. Padding is
// counted from the start of the buffer, so the record has to begin at position 0.
VersionBlock parse_block(const Bytes& b, std::size_t at) {
    VersionBlock block;
    const std::size_t length = le16(b, at);
    const std::size_t value_length = le16(b, at + 2);
    const bool is_text = le16(b, at + 4) == 1;
    // Three 16-bit fields come first: total length, value length and the text flag.
    std::size_t pos = at + 6;
    while (le16(b, pos) != 0) {
        block.key += static_cast<char16_t>(le16(b, pos));
        pos += 2;
    }
    // Skips the key's closing zero and the padding. For VS_VERSION_INFO at position 0: 6 + 15 * 2
    // = 36, plus 2 is 38, and the value starts at 40.
    pos = align4(pos + 2);
    // Text values give their length in 16-bit units, binary ones in bytes: "0.1.0" with its
    // closing zero counts 6 and takes 12 bytes.
    const std::size_t value_bytes = is_text ? value_length * 2 : value_length;
    block.value.assign(b.begin() + static_cast<std::ptrdiff_t>(pos),
                       b.begin() + static_cast<std::ptrdiff_t>(pos + value_bytes));
    if (is_text) {
        // Stops at the closing zero, so the text compares equal to a plain literal.
        for (std::size_t i = 0; i + 1 < value_bytes && le16(block.value, i) != 0; i += 2) {
            block.text += static_cast<char16_t>(le16(block.value, i));
        }
    }
    pos = align4(pos + value_bytes);
    // The block's length covers its children, so what is left after the value is more blocks.
    while (pos < at + length) {
        block.children.push_back(parse_block(b, pos));
        pos = align4(pos + le16(b, pos));
    }
    return block;
}

// The pointer leads into the given block and is valid only while that block lives and its children
// stay unchanged. It is null when no child has the key.
const VersionBlock* child(const VersionBlock& block, std::u16string_view key) {
    for (const auto& c : block.children) {
        if (c.key == key) {
            return &c;
        }
    }
    return nullptr;
}

class ResourceScript : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path res =
            fs::temp_directory_path() / ("scribolt-resources-" + std::to_string(getpid()) + ".res");
        const std::string command = std::string("\"") + WINDRES + "\" --preprocessor=\"" + CPP +
                                    "\" --include-dir=\"" + RESOURCE_INCLUDES +
                                    "\" --include-dir=\"" + ICONS_DIR + "\" -i \"" +
                                    RESOURCE_SCRIPT + "\" -O res -o \"" + res.string() + "\"";
        // The status is only stored here, for a test to check. If the compiler wrote no file, the
        // read gives no bytes and the map stays empty.
        status_ = std::system(command.c_str());
        std::ifstream in(res, std::ios::binary);
        resources_ =
            parse_res({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        fs::remove(res);
    }

    static inline int status_ = -1;
    static inline Resources resources_;
};

TEST_F(ResourceScript, CompilesToTheThreeResourcesInUsEnglish) {
    ASSERT_EQ(status_, 0) << "the resource compiler refused the script";
    // The first pair spells out its type, which the braced pairs after it take over.
    for (const auto& key : {std::pair<std::uint32_t, std::uint32_t>{kVersion, 1},
                            {kGroupIcon, 32512},
                            {kManifest, 1}}) {
        ASSERT_TRUE(resources_.contains(key)) << "type " << key.first << " name " << key.second;
        EXPECT_EQ(resources_.at(key).language, kUsEnglish);
    }
}

TEST_F(ResourceScript, VersionRecord) {
    ASSERT_TRUE(resources_.contains({kVersion, 1}));
    const VersionBlock root = parse_block(resources_.at({kVersion, 1}).data, 0);
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    // The fixed part of the record is thirteen 32-bit numbers, 52 bytes, and the reads below stay
    // inside it.
    ASSERT_GE(root.value.size(), 52u);
    EXPECT_EQ(le32(root.value, 0), 0xFEEF04BDu);
    // File and product version 0.1.0.0, as most and least significant words.
    EXPECT_EQ(le32(root.value, 8), 0x00000001u);
    EXPECT_EQ(le32(root.value, 12), 0u);
    // The file version is at 8 and 12, the product version at 16 and 20.
    EXPECT_EQ(le32(root.value, 16), 0x00000001u);
    EXPECT_EQ(le32(root.value, 20), 0u);

    const VersionBlock* strings = child(root, u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionBlock& table = strings->children[0];
    EXPECT_EQ(table.key, u"040904b0"); // US English, Unicode
    const std::map<std::u16string, std::u16string> expected = {
        {u"CompanyName", u"brackwell"}, {u"FileDescription", u"Scribolt"},
        {u"FileVersion", u"0.1.0"},     {u"ProductName", u"Scribolt"},
        {u"ProductVersion", u"0.1.0"},
    };
    // A map ignores the order of the strings, but a missing or additional one still fails the
    // comparison.
    std::map<std::u16string, std::u16string> values;
    for (const auto& entry : table.children) {
        values[entry.key] = entry.text;
    }
    EXPECT_EQ(values, expected);

    const VersionBlock* var = child(root, u"VarFileInfo");
    ASSERT_NE(var, nullptr);
    const VersionBlock* translation = child(*var, u"Translation");
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->value.size(), 4u);
    EXPECT_EQ(le16(translation->value, 0), 0x409u);
    // 1200 is 0x4B0, so this pair repeats the table key 040904b0 and has to change along with it.
    EXPECT_EQ(le16(translation->value, 2), 1200u);
}

TEST_F(ResourceScript, IconGroupOfSixPngImages) {
    ASSERT_TRUE(resources_.contains({kGroupIcon, 32512}));
    const Bytes& group = resources_.at({kGroupIcon, 32512}).data;
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(le16(group, 2), 1u);
    ASSERT_EQ(le16(group, 4), 6u);
    // An entry takes 14 bytes, not the 16 of an .ico file, because it ends in a 2-byte resource
    // number instead of a 4-byte file offset.
    ASSERT_GE(group.size(), 6u + 6 * 14);
    const std::uint32_t sizes[] = {32, 16, 24, 48, 64, 256};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t entry = 6 + 14 * i;
        // As in an .ico file, 0 stands for 256.
        EXPECT_EQ(group[entry] == 0 ? 256u : group[entry], sizes[i]);
        EXPECT_EQ(group[entry + 1] == 0 ? 256u : group[entry + 1], sizes[i]);
        EXPECT_EQ(le16(group, entry + 6), 32u); // bits per pixel
        // The group holds no pictures itself; this number leads to the icon resource with the
        // image.
        const std::uint32_t id = le16(group, entry + 12);
        ASSERT_TRUE(resources_.contains({kIcon, id}));
        const Bytes& image = resources_.at({kIcon, id}).data;
        // The width ends at byte 20 and the height at byte 24, so the reads below stay inside the
        // image.
        ASSERT_GE(image.size(), 24u);
        EXPECT_EQ(std::string(image.begin() + 1, image.begin() + 4), "PNG");
        // PNG puts the highest byte first, unlike the resource data around it, so le32 does not
        // fit here.
        const std::uint32_t width = std::uint32_t{image[16]} << 24 |
                                    std::uint32_t{image[17]} << 16 | std::uint32_t{image[18]} << 8 |
                                    image[19];
        EXPECT_EQ(width, sizes[i]);
    }
}

TEST_F(ResourceScript, ManifestDependsOnCommonControlsSix) {
    ASSERT_TRUE(resources_.contains({kManifest, 1}));
    const Bytes& data = resources_.at({kManifest, 1}).data;
    const std::string manifest(data.begin(), data.end());
    for (const char* text :
         {"<dependentAssembly>", "name=\"Microsoft.Windows.Common-Controls\"",
          "version=\"6.0.0.0\"", "processorArchitecture=\"*\"", "language=\"*\""}) {
        // Each text is searched for on its own, so the order and layout of the manifest are free,
        // but the spelling and the double quotes must match.
        EXPECT_NE(manifest.find(text), std::string::npos) << text;
    }
}

} // namespace
