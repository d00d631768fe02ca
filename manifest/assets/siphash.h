// SipHash with a 64-bit or a 128-bit result, for a chosen number of compression and
// finalisation rounds. The asset table hashes its keys with the 1-3 form and 128 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace scribolt::assets {

struct Hash128 {
    std::uint64_t low = 0;  // the first 64-bit word of the output
    std::uint64_t high = 0; // the second 64-bit word of the output
};

namespace detail {

struct SipState {
    std::uint64_t v0, v1, v2, v3;
};

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

constexpr void sip_round(SipState& s) {
    s.v0 += s.v1;
    s.v1 = rotl(s.v1, 13);
    s.v1 ^= s.v0;
    s.v0 = rotl(s.v0, 32);
    s.v2 += s.v3;
    s.v3 = rotl(s.v3, 16);
    s.v3 ^= s.v2;
    s.v0 += s.v3;
    s.v3 = rotl(s.v3, 21);
    s.v3 ^= s.v0;
    s.v2 += s.v1;
    s.v1 = rotl(s.v1, 17);
    s.v1 ^= s.v2;
    s.v2 = rotl(s.v2, 32);
}

constexpr std::uint64_t load_le(const std::uint8_t* p, std::size_t n) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
        word |= std::uint64_t{p[i]} << (8 * i);
    }
    return word;
}

// Absorbs the message and its length byte; `wide` selects the 128-bit initialisation.
template <int C>
constexpr SipState absorb(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> in,
                          bool wide) {
    SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
               k1 ^ 0x7465646279746573ULL};
    if (wide) {
        s.v1 ^= 0xee;
    }
    const std::size_t whole = in.size() - in.size() % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        const std::uint64_t m = load_le(in.data() + i, 8);
        s.v3 ^= m;
        for (int r = 0; r < C; ++r) {
            sip_round(s);
        }
        s.v0 ^= m;
    }
    const std::uint64_t last =
        (std::uint64_t{in.size()} << 56) | load_le(in.data() + whole, in.size() - whole);
    s.v3 ^= last;
    for (int r = 0; r < C; ++r) {
        sip_round(s);
    }
    s.v0 ^= last;
    return s;
}

} // namespace detail

template <int C, int D>
constexpr std::uint64_t siphash_64(std::uint64_t k0, std::uint64_t k1,
                                   std::span<const std::uint8_t> in) {
    auto s = detail::absorb<C>(k0, k1, in, false);
    s.v2 ^= 0xff;
    for (int r = 0; r < D; ++r) {
        detail::sip_round(s);
    }
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

template <int C, int D>
constexpr Hash128 siphash_128(std::uint64_t k0, std::uint64_t k1,
                              std::span<const std::uint8_t> in) {
    auto s = detail::absorb<C>(k0, k1, in, true);
    s.v2 ^= 0xee;
    for (int r = 0; r < D; ++r) {
        detail::sip_round(s);
    }
    Hash128 out;
    out.low = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    for (int r = 0; r < D; ++r) {
        detail::sip_round(s);
    }
    out.high = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return out;
}

// SipHash-1-3 with the 128-bit result over the bytes of a text.
Hash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view text);

} // namespace scribolt::assets
