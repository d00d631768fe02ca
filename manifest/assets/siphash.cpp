/*
 * Runs siphash_128 over a text's bytes with one compression round and three finalisation rounds.
 */
#include "siphash.h"

namespace scribolt::assets {

Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return siphash_128<1, 3>(k0, k1, std::span<const std::uint8_t>(bytes, text.size()));
}

} // namespace scribolt::assets
