/*
 * Adapts a random-access stream to the picture library's read callback, and turns the library's
 * decode errors back into HRESULTs. A stream failure leaves the callback as its error value, and
 * to_hresult passes on the code that a ReadFailed error carries.
 */
#include "bitmap_reading.h"

#include <algorithm>

namespace winrt {

tess::ReadAt stream_reader(IRandomAccessStream* stream) {
    return [stream](std::uint64_t offset, std::uint8_t* buffer,
                    std::size_t size) -> std::expected<std::size_t, std::int32_t> {
        if (HRESULT hr = stream->Seek(offset); FAILED(hr)) {
            return std::unexpected(hr);
        }
        std::size_t filled = 0;
        while (filled < size) {
            // Read takes a 32-bit count, so a large request goes in pieces of at most 1 GiB: 2.5
            // GiB needs at least three calls.
            const std::size_t chunk = std::min<std::size_t>(size - filled, 1u << 30);
            std::uint32_t read = 0;
            if (HRESULT hr =
                    stream->Read(buffer + filled, static_cast<std::uint32_t>(chunk), &read);
                FAILED(hr)) {
                return std::unexpected(hr);
            }
            // A read of no bytes ends the loop with a short count, not an error.
            if (read == 0) {
                break;
            }
            filled += read;
        }
        return filled;
    };
}

HRESULT to_hresult(const tess::DecodeError& error) {
    switch (error.failure) {
    case tess::DecodeFailure::NotAnImage:
        return WINCODEC_ERR_COMPONENTNOTFOUND;
    case tess::DecodeFailure::TooLarge:
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    case tess::DecodeFailure::ReadFailed:
        return error.code;
    case tess::DecodeFailure::BadImage:
        break;
    }
    return WINCODEC_ERR_BADIMAGE;
}

} // namespace winrt
