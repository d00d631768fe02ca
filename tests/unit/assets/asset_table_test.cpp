/*
 * Follows a key through the generated asset table to the plain bytes of a file: the key's hash
 * picks a slot, the key stored there is compared, and the brotli stream beside it is decompressed.
 * A table built from a fixture folder is checked against the files of that folder, while small
 * tables made by hand supply damaged streams and chosen digests. The tables hold views, so the
 * arrays behind them must outlive the asset set that reads them.
 */
#include "assets/asset_set.h"
#include "assets/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace scribolt::assets {
const AssetData& fixture_asset_data();
} // namespace scribolt::assets

namespace {

using namespace scribolt::assets;

std::vector<std::uint8_t> fixture_file(const std::string& key) {
    // The leading slash has to go: joining a folder with an absolute path would drop the folder.
    // "/app/main.js" is thus read from "app/main.js" below the fixture. Binary mode keeps line
    // endings unchanged.
    std::ifstream in(std::filesystem::path(FIXTURE_PAGE) / key.substr(1), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> brotli(std::string_view text) {
    // The spare 64 bytes leave room for short texts that grow when compressed. The encoder takes
    // the capacity in size and replaces it with the length written, hence the resize.
    std::vector<std::uint8_t> out(text.size() + 64);
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

// Must stay in byte order, since it is compared with sorted keys; "_" comes before the small
// letters. The accented name covers a key that is not ASCII.
const std::vector<std::string> kFixtureKeys = {
    "/_data/version.json", "/app/main.js", "/emblème.txt", "/index.html", "/styles/site.css",
};

TEST(AssetTable, EveryFileOfTheFolderStandsAtItsOwnSlot) {
    const AssetData& data = fixture_asset_data();
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < data.table.entries.size(); ++i) {
        const AssetEntry& entry = data.table.entries[i];
        keys.emplace_back(entry.key);
        // The stored position must be the one the look-up computes. An entry at another index
        // would be in the table but never be found.
        EXPECT_EQ(slot_of(data.table.hash_key, data.table.displacements, data.table.entries.size(),
                          entry.key),
                  i)
            << entry.key;
    }
    std::sort(keys.begin(), keys.end());
    // Dot files and dot folders (the build stamp) are not page files.
    EXPECT_EQ(keys, kFixtureKeys);
}

TEST(AssetTable, GetReturnsThePlainBytesOfEachFile) {
    const auto set = make_asset_set(fixture_asset_data());
    set->setup();
    for (const auto& key : kFixtureKeys) {
        const auto plain = set->get(key);
        ASSERT_TRUE(plain.has_value()) << key;
        EXPECT_EQ(*plain, fixture_file(key)) << key;
    }
}

// The hash gives a slot to foreign keys too, so only comparing the whole key keeps a near miss
// from returning another file. No slash is added, no letter case is folded and no space is
// trimmed.
TEST(AssetTable, KeysThatNoEntryHasExactlyYieldNothing) {
    const auto set = make_asset_set(fixture_asset_data());
    for (const std::string_view key :
         {"index.html", "", "/", "/index.htm", "/index.html/", "/INDEX.HTML", "/app/main.js ",
          "/app\\main.js", "/.stamp", "/.hidden/notes.txt", "/missing.js"}) {
        EXPECT_FALSE(set->get(key).has_value()) << '"' << key << '"';
    }
}

TEST(AssetTable, IterateHandsOutTheStoredStreamsInSlotOrder) {
    const AssetData& data = fixture_asset_data();
    const auto set = make_asset_set(data);
    // The views are kept after iterate has returned, which works because they point into the table
    // and not into a temporary buffer.
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> visited;
    set->iterate([&](std::string_view key, std::span<const std::uint8_t> stored) {
        visited.emplace_back(key, stored);
    });
    ASSERT_EQ(visited.size(), data.table.entries.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        EXPECT_EQ(visited[i].first, data.table.entries[i].key);
        // The stored stream itself, not a copy and not the plain bytes.
        EXPECT_EQ(visited[i].second.data(), data.table.entries[i].stored.data());
        EXPECT_EQ(decompress(visited[i].second), fixture_file(std::string(visited[i].first)));
    }
}

TEST(AssetTable, DigestsNameTheInlineScriptsOfTheHtmlFiles) {
    const auto set = make_asset_set(fixture_asset_data());
    const auto digests = set->digests("/index.html");
    ASSERT_EQ(digests.size(), 2u); // the scripts with a src attribute or in a comment have none
    // The order is that of the scripts in the document. This first digest is that of "window.first
    // = 1;", which the digest tests check on its own.
    EXPECT_EQ(digests[0].text, "'sha256-zNRG+3FNcAc3J2NLImWFqTeU7m72PetsptJqkxWCv0A='");
    EXPECT_EQ(digests[1].text, "'sha256-d5omAvHFvC4/sp1nc91eLIibUXi2Xt1Xa3BzjEyy0yI='");
    for (const auto& digest : digests) {
        EXPECT_EQ(digest.kind, shell::ScriptDigest::Kind::script);
        // Two quotes, the 7 characters of "sha256-" and 44 of base64 for 32 bytes make 53.
        EXPECT_EQ(digest.text.size(), 53u);
    }
}

// A one-entry table needs no search: every key's slot is 0.
struct OneEntry {
    std::vector<std::uint8_t> stored;
    std::array<Displacement, 1> pairs{};
    std::array<AssetEntry, 1> entries{};
    AssetData data{};

    // The table's views point at this object's own members, so a copy would still refer to the
    // original. The content is moved in before the entry takes its view.
    explicit OneEntry(std::vector<std::uint8_t> content) : stored(std::move(content)) {
        entries[0] = {"/file.txt", stored};
        // With a single slot the hash key makes no difference, so the 7 is arbitrary.
        data.table = {7, pairs, entries};
    }
};

TEST(AssetTable, ContentThatIsNotOneWholeStreamYieldsNothing) {
    const auto good = brotli("the plain text of the file, long enough to be compressed");
    std::vector<std::uint8_t> flipped = good;
    // Inverts four bits in the middle of the stream while its length stays the same.
    flipped[flipped.size() / 2] ^= 0x55;
    std::vector<std::uint8_t> trailing = good;
    // The decoder reaches a proper end here with input left over, so success of the decoder alone
    // is not enough: the input must be used up as well.
    trailing.push_back(0);
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},
        {"not brotli", bytes_of("plain text, never compressed")},
        {"cut short", {good.begin(), good.end() - 3}},
        {"damaged", flipped},
        {"bytes after the stream", trailing},
    };
    for (const auto& [name, stored] : cases) {
        OneEntry table(stored);
        EXPECT_FALSE(make_asset_set(table.data)->get("/file.txt").has_value()) << name;
    }
    // Shows that the table itself works, so the refusals above come from the content.
    OneEntry intact(good);
    EXPECT_EQ(make_asset_set(intact.data)->get("/file.txt"),
              bytes_of("the plain text of the file, long enough to be compressed"));
}

TEST(AssetTable, LargeFilesDecompressAcrossManyChunks) {
    std::string text;
    for (int i = 0; text.size() < 100'000; ++i) {
        // The multiplication scatters the numbers so that the text compresses badly; plain
        // counting would shrink much further.
        text += "line " + std::to_string(i * 7919 % 100'003) + "\n";
    }
    OneEntry table(brotli(text));
    // Guards the purpose of the test: the compressed input must be longer than two pieces of 4096
    // bytes.
    ASSERT_GT(table.stored.size(), 4096u * 2);
    EXPECT_EQ(make_asset_set(table.data)->get("/file.txt"), bytes_of(text));
}

TEST(AssetTable, DigestsAreTheGlobalOnesFollowedByTheDocumentsOwn) {
    static constexpr shell::ScriptDigest global[] = {
        {shell::ScriptDigest::Kind::script, "'sha256-global-one'"},
        {shell::ScriptDigest::Kind::script, "'sha256-global-two'"},
    };
    static constexpr shell::ScriptDigest own[] = {
        {shell::ScriptDigest::Kind::style, "'sha256-own'"},
    };
    static constexpr Displacement pairs[] = {{0, 0}};
    static constexpr DocumentDigests documents[] = {{"/index.html", own}};
    // The digests have a table and hash key of their own, so a document can have digests although
    // the file table is empty.
    static constexpr AssetData data{
        .table = {},
        .global_digests = global,
        .document_digests = {3, pairs, documents},
    };
    const auto set = make_asset_set(data);

    const auto with_own = set->digests("/index.html");
    ASSERT_EQ(with_own.size(), 3u);
    EXPECT_EQ(with_own[0].text, "'sha256-global-one'");
    EXPECT_EQ(with_own[1].text, "'sha256-global-two'");
    EXPECT_EQ(with_own[2].text, "'sha256-own'");
    EXPECT_EQ(with_own[2].kind, shell::ScriptDigest::Kind::style);

    // Another document has only the global digests, and the empty table finds no file.
    EXPECT_EQ(set->digests("/other.html").size(), 2u);
    EXPECT_FALSE(set->get("/index.html").has_value());
}

TEST(AssetTable, ReadsFromManyThreadsAtOnce) {
    const auto set = make_asset_set(fixture_asset_data());
    const auto expected = fixture_file("/index.html");
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and separate bools in an array need no lock. The
    // results are read after the joins.
    std::array<bool, 4> same{};
    for (std::size_t t = 0; t < same.size(); ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            bool all = true;
            for (int i = 0; i < 50; ++i) {
                all = all && set->get("/index.html") == expected;
            }
            same[t] = all;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const bool s : same) {
        EXPECT_TRUE(s);
    }
}

} // namespace
