// Picture decoding on raw bytes: the format test, every header reader and the first-frame cut
// of a GIF, then the decoding library on what they pass.
#include "image_file.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace winrt::tess;
    const ReadAt read = [&](std::uint64_t offset, std::uint8_t* buffer,
                            std::size_t want) -> std::expected<std::size_t, std::int32_t> {
        if (offset >= size) {
            return 0;
        }
        const std::size_t n = std::min<std::size_t>(want, size - static_cast<std::size_t>(offset));
        std::memcpy(buffer, data + offset, n);
        return n;
    };
    // Small enough that a header announcing the largest picture allowed still decodes within
    // the fuzzer's memory limit.
    constexpr std::uint64_t max_pixels = std::uint64_t{1} << 22;
    auto header = read_image_header(read, max_pixels);
    if (header) {
        (void)decode_image(read, *header, max_pixels);
    }
    return 0;
}
