// Finds a hash key and displacement pairs that give every key a slot of its own.
#pragma once

#include "assets/asset_table.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace scribolt::tools {

struct HashLayout {
    std::uint64_t hash_key = 0;
    std::vector<assets::Displacement> displacements;
    std::vector<std::size_t> slots; // slots[i] is the slot of keys[i]
};

// The keys must be unique. The search is deterministic, so the same keys give the same layout.
std::expected<HashLayout, std::string> find_layout(const std::vector<std::string>& keys);

} // namespace scribolt::tools
