// The static tables that hold the embedded page files: perfect-hash maps whose data is fixed
// when the program is built, and the look-ups on them.
#pragma once

#include "shell/assets.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace scribolt::assets {

// One displacement pair of a perfect-hash map.
struct Displacement {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// A perfect-hash map from text keys to entries. The generator chose `hash_key` and the
// displacement pairs so that every key's slot is the index of its entry; an entry type has a
// `key` member.
template <typename Entry> struct PerfectHashMap {
    std::uint64_t hash_key = 0;
    std::span<const Displacement> displacements;
    std::span<const Entry> entries;
};

// A page file: its path within the page ("/index.html") and its content as one brotli stream.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> stored;
};

// The script digests that belong to one document.
struct DocumentDigests {
    std::string_view key;
    std::span<const shell::ScriptDigest> digests;
};

using AssetTable = PerfectHashMap<AssetEntry>;
using DigestMap = PerfectHashMap<DocumentDigests>;

// Everything the generator writes for one page: the files, the digests that apply to every
// document and the digests of single documents.
struct AssetData {
    AssetTable table;
    std::span<const shell::ScriptDigest> global_digests;
    DigestMap document_digests;
};

// The three words a key's hash is cut into.
struct KeyHashes {
    std::uint32_t g = 0;
    std::uint32_t f1 = 0;
    std::uint32_t f2 = 0;
};

KeyHashes hash_key_text(std::string_view key, std::uint64_t hash_key);

// The slot that a displacement pair gives a key in a map of `entry_count` entries (not zero).
constexpr std::uint32_t displaced_slot(const KeyHashes& h, Displacement d,
                                       std::uint32_t entry_count) {
    // Unsigned 32-bit arithmetic wraps, which is the reduction modulo 2^32 the layout relies on.
    const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
    return mixed % entry_count;
}

// The slot of a key: the only place its entry may stand. Nothing for a map without entries.
std::optional<std::size_t> slot_of(std::uint64_t hash_key,
                                   std::span<const Displacement> displacements,
                                   std::size_t entry_count, std::string_view key);

// The entry with exactly this key, or null. Only the key's own slot is looked at.
template <typename Entry>
const Entry* find_entry(const PerfectHashMap<Entry>& map, std::string_view key) {
    const auto slot = slot_of(map.hash_key, map.displacements, map.entries.size(), key);
    if (!slot || map.entries[*slot].key != key) {
        return nullptr;
    }
    return &map.entries[*slot];
}

// Decompresses one brotli stream; nothing when the stream is damaged, cut short or followed by
// further bytes.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored);

} // namespace scribolt::assets
