/*
 * Checks the SipHash functions behind the asset tables against reference vectors, in 64-bit and
 * 128-bit form and with two round counts. A wrong hash could go unnoticed elsewhere, because the
 * table's builder and its reader would agree on the same mistake.
 */
#include "assets/siphash.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using scribolt::assets::siphash13_128;
using scribolt::assets::siphash_128;
using scribolt::assets::siphash_64;

// The reference vectors use the key 00 01 .. 0f and the message 00 01 .. (length - 1).
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
// The second half of the key, bytes 08 to 0f, read as a little-endian number, which is why the
// digits run backwards.
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

std::vector<std::uint8_t> counting_message(std::size_t length) {
    std::vector<std::uint8_t> message(length);
    for (std::size_t i = 0; i < length; ++i) {
        message[i] = static_cast<std::uint8_t>(i);
    }
    return message;
}

// Expected results for one message length: sip13 does 1 round per block and 3 at the end, sip24
// does 2 and 4.
struct Vector64 {
    std::size_t length;
    std::uint64_t sip13;
    std::uint64_t sip24;
};

// Lengths around the 8-byte block boundary and the longest vector.
TEST(SipHash, SixtyFourBitReferenceVectors) {
    // The last block holds up to 7 message bytes and the length byte. 7 bytes therefore fit into
    // one block, while 8 need a second.
    const Vector64 cases[] = {
        {0, 0xabac0158050fc4dcULL, 0x726fdb47dd0e0e31ULL},
        {1, 0xc9f49bf37d57ca93ULL, 0x74f839c593dc67fdULL},
        {7, 0xd3927d989bb11140ULL, 0xab0200f58b01d137ULL},
        {8, 0x369095118d299a8eULL, 0x93f5f5799a932462ULL},
        {15, 0xd320d86d2a519956ULL, 0xa129ca6149be45e5ULL},
        {63, 0x9d199062b7bbb3a8ULL, 0x958a324ceb064572ULL},
    };
    for (const auto& c : cases) {
        const auto message = counting_message(c.length);
        // The inner parentheses keep the macro from splitting its arguments at the comma in the
        // template list.
        EXPECT_EQ((siphash_64<1, 3>(kK0, kK1, message)), c.sip13) << "length " << c.length;
        EXPECT_EQ((siphash_64<2, 4>(kK0, kK1, message)), c.sip24) << "length " << c.length;
    }
}

std::array<std::uint8_t, 16> as_bytes(scribolt::assets::Hash128 h) {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 8; ++i) {
        // Shifting makes the result independent of the machine's byte order: a low word of 0x0201
        // gives 01, then 02.
        bytes[i] = static_cast<std::uint8_t>(h.low >> (8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(h.high >> (8 * i));
    }
    return bytes;
}

// The 128-bit form: first word then second word, each little-endian, as published.
TEST(SipHash, OneHundredTwentyEightBitReferenceVectors) {
    const std::array<std::uint8_t, 16> sip13 = {0xe7, 0x7e, 0xbc, 0xb2, 0x27, 0x88, 0xa5, 0xbe,
                                                0xfd, 0x62, 0xdb, 0x6a, 0xdd, 0x30, 0x30, 0x01};
    const std::array<std::uint8_t, 16> sip24 = {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6,
                                                0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02, 0x93};
    EXPECT_EQ(as_bytes(siphash_128<1, 3>(kK0, kK1, {})), sip13);
    EXPECT_EQ(as_bytes(siphash_128<2, 4>(kK0, kK1, {})), sip24);
    // The text overload with fixed rounds must give the same result as the template with 1 and 3.
    EXPECT_EQ(as_bytes(siphash13_128(kK0, kK1, "")), sip13);
}

} // namespace
