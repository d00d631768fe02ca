/*
 * Builds a perfect hash by the hash-and-displace method: n keys go into exactly n slots with no
 * collision. Keys are grouped into buckets, and for each bucket a displacement pair is searched
 * that sends its keys to free slots. When a bucket cannot be placed, the whole attempt is dropped
 * and the next candidate hash key is tried. The slots come from the assets functions, so a lookup
 * must use the same ones.
 */
#include "perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace scribolt::tools {
namespace {

// Keys per displacement pair: few enough pairs to keep the table small, enough for the search
// to end quickly.
constexpr std::size_t kKeysPerPair = 5;
// Bounds the search; after this many failed hash keys find_layout returns an error.
constexpr int kHashKeyTries = 1000;

// A fixed sequence of candidate hash keys (splitmix64), so that builds are reproducible.
std::uint64_t next_candidate(std::uint64_t& state) {
    // The state advances by a constant with each call, so the caller must keep one state through
    // all attempts to get new candidates.
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Tries one hash key; on success fills the pairs and slots.
bool try_hash_key(std::uint64_t hash_key, const std::vector<std::string>& keys,
                  HashLayout& layout) {
    const std::size_t n = keys.size();
    // Rounds up: 11 keys give (11 + 4) / 5 = 3 pairs. With at least one key it is never zero,
    // which the modulo below relies on.
    const std::size_t pair_count = (n + kKeysPerPair - 1) / kKeysPerPair;
    std::vector<assets::KeyHashes> hashes;
    hashes.reserve(n);
    std::vector<std::vector<std::size_t>> buckets(pair_count);
    for (std::size_t i = 0; i < n; ++i) {
        hashes.push_back(assets::hash_key_text(keys[i], hash_key));
        buckets[hashes.back().g % pair_count].push_back(i);
    }
    // The fullest buckets are placed first, while most slots are still free.
    std::vector<std::size_t> order(pair_count);
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort keeps buckets of equal size in index order, so the result does not
    // depend on the library's sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    std::vector<bool> taken(n, false);
    // Everything in the layout is reset here, so nothing from a failed attempt is carried over.
    layout.hash_key = hash_key;
    layout.displacements.assign(pair_count, {});
    layout.slots.assign(n, 0);
    const auto count = static_cast<std::uint32_t>(n);
    for (const std::size_t bucket : order) {
        if (buckets[bucket].empty()) {
            continue;
        }
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < count && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < count && !placed; ++d2) {
                std::vector<std::size_t> chosen;
                for (const std::size_t key : buckets[bucket]) {
                    const std::size_t slot = assets::displaced_slot(hashes[key], {d1, d2}, count);
                    // Two keys of the same bucket can also meet under one pair, so the slots
                    // chosen in this round are checked as well. Slots are marked taken only once
                    // the whole bucket fits, so a failed pair leaves nothing to undo.
                    if (taken[slot] ||
                        std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
                        break;
                    }
                    chosen.push_back(slot);
                }
                if (chosen.size() != buckets[bucket].size()) {
                    continue;
                }
                for (std::size_t k = 0; k < chosen.size(); ++k) {
                    taken[chosen[k]] = true;
                    layout.slots[buckets[bucket][k]] = chosen[k];
                }
                layout.displacements[bucket] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) {
            return false;
        }
    }
    return true;
}

} // namespace

std::expected<HashLayout, std::string> find_layout(const std::vector<std::string>& keys) {
    // Equal keys hash alike under every hash key and could never be separated; checking first
    // avoids running through all the attempts in vain.
    if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
        return std::unexpected("the keys are not unique");
    }
    HashLayout layout;
    if (keys.empty()) {
        return layout;
    }
    std::uint64_t state = 0;
    for (int attempt = 0; attempt < kHashKeyTries; ++attempt) {
        if (try_hash_key(next_candidate(state), keys, layout)) {
            return layout;
        }
    }
    return std::unexpected("no hash key places every key in a slot of its own");
}

} // namespace scribolt::tools
