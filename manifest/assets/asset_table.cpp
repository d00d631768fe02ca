#include "asset_table.h"

#include "siphash.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace scribolt::assets {

KeyHashes hash_key_text(std::string_view key, std::uint64_t hash_key) {
    const Hash128 h = siphash13_128(0, hash_key, key);
    return {
        .g = static_cast<std::uint32_t>(h.low >> 32),
        .f1 = static_cast<std::uint32_t>(h.low),
        .f2 = static_cast<std::uint32_t>(h.high),
    };
}

std::optional<std::size_t> slot_of(std::uint64_t hash_key,
                                   std::span<const Displacement> displacements,
                                   std::size_t entry_count, std::string_view key) {
    // An empty map (the per-document digests of a page without any) has no pairs and no
    // entries; there is nothing to divide by and nothing to find.
    if (entry_count == 0 || displacements.empty()) {
        return std::nullopt;
    }
    const KeyHashes h = hash_key_text(key, hash_key);
    const Displacement d = displacements[h.g % displacements.size()];
    return displaced_slot(h, d, static_cast<std::uint32_t>(entry_count));
}

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

constexpr std::size_t kChunk = 4096;

} // namespace

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!state) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> plain;
    plain.reserve(stored.size());
    std::array<std::uint8_t, kChunk> chunk{};

    std::size_t consumed = 0; // bytes of `stored` handed to the decoder so far
    const std::uint8_t* next_in = stored.data();
    std::size_t available_in = 0;
    for (;;) {
        if (available_in == 0 && consumed < stored.size()) {
            next_in = stored.data() + consumed;
            available_in = std::min(kChunk, stored.size() - consumed);
            consumed += available_in;
        }
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        plain.insert(plain.end(), chunk.data(), next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the content is not one brotli stream.
            if (available_in != 0 || consumed != stored.size()) {
                return std::nullopt;
            }
            return plain;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            if (consumed == stored.size()) {
                return std::nullopt; // the stream is cut short
            }
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

} // namespace scribolt::assets
