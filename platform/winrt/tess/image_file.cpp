#include "image_file.h"

#include "base/result.h"
#include "pix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace winrt::tess {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Room for what a file may carry besides its pixels (metadata, colour profiles, comments, a
// thumbnail) before the data that a decoder needs.
constexpr std::uint64_t metadata_allowance = std::uint64_t{16} << 20;

std::unexpected<DecodeError> bad_image() {
    return std::unexpected(DecodeError{DecodeFailure::BadImage, 0});
}

void quiet_decoder_messages() {
    // The decoding library reports broken input on the error output; the caller gets an error
    // code instead, so its messages are only noise.
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

std::uint32_t le16(const std::uint8_t* b) {
    return b[0] | (b[1] << 8);
}
std::uint32_t le24(const std::uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16);
}
std::uint32_t le32(const std::uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
std::uint32_t be16(const std::uint8_t* b) {
    return (b[0] << 8) | b[1];
}
std::uint32_t be32(const std::uint8_t* b) {
    return (static_cast<std::uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

// Sequential reading through a window of the source, so that walking a file's many small
// blocks costs one read of the source per window, not one per block. Reading stops at
// `limit` bytes from the start, as if the data ended there.
class Cursor {
public:
    Cursor(const ReadAt& read, std::uint64_t limit) : read_(read), limit_(limit) {}

    // Reads exactly `size` bytes; false at the end of the data or when the source fails.
    bool take(std::uint8_t* out, std::size_t size) {
        while (size > 0) {
            if (position_ < window_start_ || position_ >= window_start_ + window_.size()) {
                if (!fill()) {
                    return false;
                }
            }
            const std::size_t offset = static_cast<std::size_t>(position_ - window_start_);
            const std::size_t n = std::min(size, window_.size() - offset);
            std::memcpy(out, window_.data() + offset, n);
            out += n;
            size -= n;
            position_ += n;
        }
        return true;
    }
    bool byte(std::uint8_t& out) { return take(&out, 1); }
    // Moves past `size` bytes without reading them; a later read tells whether they exist.
    void skip(std::uint64_t size) { position_ += size; }
    std::uint64_t position() const { return position_; }
    const std::optional<std::int32_t>& failure() const { return failure_; }

    // The error for data that ended early: the source's own when it failed, else a bad image.
    std::unexpected<DecodeError> error() const {
        if (failure_) {
            return std::unexpected(DecodeError{DecodeFailure::ReadFailed, *failure_});
        }
        return bad_image();
    }

private:
    bool fill() {
        constexpr std::size_t window_size = 64 * 1024;
        if (position_ >= limit_) {
            return false;
        }
        window_.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(window_size, limit_ - position_)));
        auto got = read_(position_, window_.data(), window_.size());
        if (!got) {
            failure_ = got.error();
            window_.clear();
            return false;
        }
        window_.resize(std::min(*got, window_.size()));
        window_start_ = position_;
        return !window_.empty();
    }

    const ReadAt& read_;
    const std::uint64_t limit_;
    Bytes window_;
    std::uint64_t window_start_ = 0;
    std::uint64_t position_ = 0;
    std::optional<std::int32_t> failure_;
};

std::optional<ImageFormat> format_of(const std::uint8_t* head) {
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) {
        return ImageFormat::Png;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        return ImageFormat::Jpeg;
    }
    if (head[0] == 'B' && head[1] == 'M') {
        return ImageFormat::Bmp;
    }
    if (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0) {
        return ImageFormat::Gif;
    }
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return ImageFormat::Webp;
    }
    return std::nullopt;
}

using Size = std::expected<std::pair<std::uint32_t, std::uint32_t>, DecodeError>;

Size png_size(Cursor& in) {
    std::uint8_t b[24];
    if (!in.take(b, sizeof b)) {
        return in.error();
    }
    if (std::memcmp(b + 12, "IHDR", 4) != 0 || be32(b + 16) > 0x7FFFFFFFu ||
        be32(b + 20) > 0x7FFFFFFFu) {
        return bad_image();
    }
    return std::pair{be32(b + 16), be32(b + 20)};
}

bool is_frame_header(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments of a JPEG file up to its first frame header, which holds the size.
Size jpeg_size(Cursor& in) {
    in.skip(2);
    for (;;) {
        std::uint8_t marker = 0;
        // Bytes between segments are not allowed but tolerated, as decoders do: the next
        // marker is the next 0xFF that is followed by something other than 0xFF.
        do {
            if (!in.byte(marker)) {
                return in.error();
            }
        } while (marker != 0xFF);
        do {
            if (!in.byte(marker)) {
                return in.error();
            }
        } while (marker == 0xFF);
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a segment
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return bad_image(); // the image ends, or its data begins, before any frame header
        }
        std::uint8_t b[7];
        if (!in.take(b, 2)) {
            return in.error();
        }
        const std::uint32_t length = be16(b);
        if (length < 2) {
            return bad_image();
        }
        if (!is_frame_header(marker)) {
            in.skip(length - 2);
            continue;
        }
        if (length < 8 || !in.take(b + 2, 5)) {
            return in.failure() ? in.error() : bad_image();
        }
        // Precision, then the height and the width.
        return std::pair{be16(b + 5), be16(b + 3)};
    }
}

Size bmp_size(Cursor& in) {
    std::uint8_t b[26];
    if (!in.take(b, sizeof b)) {
        return in.error();
    }
    if (le32(b + 14) == 12) {
        return std::pair{le16(b + 18), le16(b + 20)};
    }
    const auto w = static_cast<std::int32_t>(le32(b + 18));
    const auto h = static_cast<std::int32_t>(le32(b + 22));
    if (w <= 0 || h == 0 || h == INT32_MIN) {
        return bad_image();
    }
    return std::pair{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h < 0 ? -h : h)};
}

Size webp_size(Cursor& in) {
    std::uint8_t b[30];
    if (!in.take(b, sizeof b)) {
        return in.error();
    }
    const std::uint8_t* chunk = b + 12;
    const std::uint8_t* data = b + 20;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) {
            return bad_image();
        }
        return std::pair{le16(data + 6) & 0x3FFFu, le16(data + 8) & 0x3FFFu};
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {
        if (data[0] != 0x2F) {
            return bad_image();
        }
        const std::uint32_t bits = le32(data + 1);
        return std::pair{(bits & 0x3FFFu) + 1, ((bits >> 14) & 0x3FFFu) + 1};
    }
    if (std::memcmp(chunk, "VP8X", 4) == 0) {
        return std::pair{le24(data + 4) + 1, le24(data + 7) + 1};
    }
    return bad_image();
}

// Copies or skips the data sub-blocks that follow a GIF block, up to their terminating empty
// block.
bool gif_sub_blocks(Cursor& in, Bytes* out) {
    for (;;) {
        std::uint8_t length = 0;
        if (!in.byte(length)) {
            return false;
        }
        if (out) {
            out->push_back(length);
        }
        if (length == 0) {
            return true;
        }
        if (out) {
            const std::size_t at = out->size();
            out->resize(at + length);
            if (!in.take(out->data() + at, length)) {
                return false;
            }
        } else {
            in.skip(length);
        }
    }
}

// Walks a GIF file up to its first image descriptor, copying what it passes when `out` is
// given. Leaves the cursor after the descriptor and returns the frame's size.
Size gif_first_frame(Cursor& in, Bytes* out) {
    std::uint8_t b[13];
    if (!in.take(b, sizeof b)) {
        return in.error();
    }
    if (out) {
        out->assign(b, b + sizeof b);
    }
    auto copy = [&](std::size_t size) {
        if (!out) {
            in.skip(size);
            return true;
        }
        const std::size_t at = out->size();
        out->resize(at + size);
        return in.take(out->data() + at, size);
    };
    // The global colour table.
    if ((b[10] & 0x80) != 0 && !copy(3u << ((b[10] & 7) + 1))) {
        return in.error();
    }
    for (;;) {
        std::uint8_t introducer = 0;
        if (!in.byte(introducer)) {
            return in.error();
        }
        if (out) {
            out->push_back(introducer);
        }
        if (introducer == 0x21) {
            // An extension: its label, then its sub-blocks.
            if (!copy(1) || !gif_sub_blocks(in, out)) {
                return in.error();
            }
            continue;
        }
        if (introducer != 0x2C) {
            return bad_image(); // the trailer, or junk, before any frame
        }
        std::uint8_t d[9];
        if (!in.take(d, sizeof d)) {
            return in.error();
        }
        if (out) {
            out->insert(out->end(), d, d + sizeof d);
        }
        if ((d[8] & 0x80) != 0 && !copy(3u << ((d[8] & 7) + 1))) {
            return in.error();
        }
        return std::pair{le16(d + 4), le16(d + 6)};
    }
}

// The GIF file cut after its first frame and closed with a trailer, so that the decoding library
// decodes that frame alone.
std::expected<Bytes, DecodeError> gif_first_frame_bytes(const ReadAt& read, std::uint64_t limit) {
    Cursor in(read, limit);
    Bytes out;
    TRY(gif_first_frame(in, &out));
    // The minimum code size, then the frame's compressed data.
    std::uint8_t code_size = 0;
    if (!in.byte(code_size)) {
        return in.error();
    }
    out.push_back(code_size);
    if (!gif_sub_blocks(in, &out)) {
        return in.error();
    }
    out.push_back(0x3B);
    return out;
}

// Reads the source from its start, at most `limit` bytes.
std::expected<Bytes, DecodeError> read_prefix(const ReadAt& read, std::uint64_t limit) {
    constexpr std::size_t chunk = std::size_t{4} << 20;
    Bytes out;
    std::uint64_t filled = 0;
    while (filled < limit) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - filled));
        out.resize(static_cast<std::size_t>(filled) + want);
        auto got = read(filled, out.data() + filled, want);
        if (!got) {
            return std::unexpected(DecodeError{DecodeFailure::ReadFailed, got.error()});
        }
        filled += std::min(*got, want);
        if (*got < want) {
            break;
        }
    }
    out.resize(static_cast<std::size_t>(filled));
    return out;
}

bool fits(std::uint64_t width, std::uint64_t height, std::uint64_t max_pixels) {
    return width > 0 && height > 0 && width * height <= max_pixels;
}

// Leptonica keeps 32-bit pixels as words of red, green, blue and alpha from the top byte down.
Image to_bgra(PIX* pix32, bool has_alpha) {
    Image image;
    image.width = static_cast<std::uint32_t>(pixGetWidth(pix32));
    image.height = static_cast<std::uint32_t>(pixGetHeight(pix32));
    image.stride = image.width * 4;
    image.bgra.resize(static_cast<std::size_t>(image.stride) * image.height);
    const l_uint32* data = pixGetData(pix32);
    const auto wpl = static_cast<std::size_t>(pixGetWpl(pix32));
    std::uint8_t* out = image.bgra.data();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const l_uint32* row = data + y * wpl;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const l_uint32 p = row[x];
            *out++ = static_cast<std::uint8_t>(p >> 8);
            *out++ = static_cast<std::uint8_t>(p >> 16);
            *out++ = static_cast<std::uint8_t>(p >> 24);
            *out++ = has_alpha ? static_cast<std::uint8_t>(p) : 0xFF;
        }
    }
    return image;
}

} // namespace

std::uint64_t max_image_bytes(std::uint64_t pixels) {
    // Eight bytes a pixel is more than any of the five formats stores uncompressed (16-bit
    // RGBA), and their compression never grows data by more than a small fraction.
    return metadata_allowance + 8 * pixels;
}

std::expected<ImageHeader, DecodeError> read_image_header(const ReadAt& read,
                                                          std::uint64_t max_pixels) {
    // The format is told from the first twelve bytes; fewer than eight tell nothing.
    std::uint8_t head[12] = {};
    auto got = read(0, head, sizeof head);
    if (!got) {
        return std::unexpected(DecodeError{DecodeFailure::ReadFailed, got.error()});
    }
    const auto format = *got < 8 ? std::nullopt : format_of(head);
    if (!format) {
        return std::unexpected(DecodeError{DecodeFailure::NotAnImage, 0});
    }
    // The header walk may pass metadata, but no more than a file may carry before its pixels.
    Cursor in(read, metadata_allowance);
    Size size = bad_image();
    switch (*format) {
    case ImageFormat::Png:
        size = png_size(in);
        break;
    case ImageFormat::Jpeg:
        size = jpeg_size(in);
        break;
    case ImageFormat::Bmp:
        size = bmp_size(in);
        break;
    case ImageFormat::Gif:
        size = gif_first_frame(in, nullptr);
        break;
    case ImageFormat::Webp:
        size = webp_size(in);
        break;
    }
    const auto [width, height] = TRY(std::move(size));
    if (width == 0 || height == 0) {
        return bad_image();
    }
    if (!fits(width, height, max_pixels)) {
        return std::unexpected(DecodeError{DecodeFailure::TooLarge, 0});
    }
    return ImageHeader{*format, width, height};
}

std::expected<Image, DecodeError> decode_image(const ReadAt& read, const ImageHeader& header,
                                               std::uint64_t max_pixels) {
    const std::uint64_t limit =
        max_image_bytes(static_cast<std::uint64_t>(header.width) * header.height);
    Bytes data = TRY(header.format == ImageFormat::Gif ? gif_first_frame_bytes(read, limit)
                                                       : read_prefix(read, limit));
    quiet_decoder_messages();
    PixPtr pix(pixReadMem(data.data(), data.size()));
    // The file's bytes are no longer needed once its pixels are decoded.
    data = Bytes();
    if (!pix) {
        return bad_image();
    }
    // A file may hold a larger picture than its header announced.
    if (!fits(static_cast<std::uint64_t>(pixGetWidth(pix.get())),
              static_cast<std::uint64_t>(pixGetHeight(pix.get())), max_pixels)) {
        return std::unexpected(DecodeError{DecodeFailure::TooLarge, 0});
    }
    // Palette entries are resolved first (with their alpha): the conversion to 32 bits reads
    // one-bit pixels as white and black whatever the palette says.
    if (pixGetColormap(pix.get())) {
        pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_WITH_ALPHA));
        if (!pix) {
            return bad_image();
        }
    }
    const bool has_alpha = pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4;
    // A picture already in 32 bits is shared rather than copied.
    PixPtr pix32(pixGetDepth(pix.get()) == 32 ? pixClone(pix.get()) : pixConvertTo32(pix.get()));
    pix.reset();
    if (!pix32) {
        return bad_image();
    }
    return to_bgra(pix32.get(), has_alpha);
}

std::expected<Image, std::string> read_image_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected("cannot open " + path);
    }
    const ReadAt read = [fd](std::uint64_t offset, std::uint8_t* buffer,
                             std::size_t size) -> std::expected<std::size_t, std::int32_t> {
        std::size_t filled = 0;
        while (filled < size) {
            const ssize_t n =
                ::pread(fd, buffer + filled, size - filled, static_cast<off_t>(offset + filled));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return std::unexpected(errno);
            }
            if (n == 0) {
                break;
            }
            filled += static_cast<std::size_t>(n);
        }
        return filled;
    };
    constexpr std::uint64_t max_pixels = std::uint64_t{1} << 28;
    auto header = read_image_header(read, max_pixels);
    auto image = header ? decode_image(read, *header, max_pixels)
                        : std::expected<Image, DecodeError>(std::unexpected(header.error()));
    ::close(fd);
    if (!image) {
        return std::unexpected("cannot decode " + path);
    }
    return std::move(*image);
}

} // namespace winrt::tess
