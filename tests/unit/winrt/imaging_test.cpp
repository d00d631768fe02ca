#include "temp_dir.h"
#include "test_objects.h"

#include "winrt/activation.h"
#include "winrt/apartment.h"
#include "winrt/imaging.h"
#include "winrt/tess/image_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace winrt;

// A stream over bytes in memory, so that decoding needs no file. It may go on past its bytes
// with a tail of zeros of any length, produced as it is read, and it counts the bytes it serves.
class MemoryStream final : public Implements<IRandomAccessStream> {
public:
    explicit MemoryStream(std::string bytes, std::uint64_t zeros_after = 0)
        : bytes_(std::move(bytes)), size_(bytes_.size() + zeros_after) {}
    HRESULT get_Size(std::uint64_t* size) noexcept override {
        *size = size_;
        return S_OK;
    }
    HRESULT get_Position(std::uint64_t* position) noexcept override {
        *position = position_;
        return S_OK;
    }
    HRESULT Seek(std::uint64_t position) noexcept override {
        position_ = position;
        return S_OK;
    }
    HRESULT get_CanRead(bool* value) noexcept override {
        *value = true;
        return S_OK;
    }
    HRESULT get_CanWrite(bool* value) noexcept override {
        *value = false;
        return S_OK;
    }
    HRESULT Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* read) noexcept override {
        const std::uint64_t left = position_ < size_ ? size_ - position_ : 0;
        *read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, left));
        for (std::uint32_t i = 0; i < *read; ++i) {
            const std::uint64_t at = position_ + i;
            buffer[i] = at < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at]) : 0;
        }
        position_ += *read;
        served += *read;
        return S_OK;
    }

    std::uint64_t served = 0;

private:
    std::string bytes_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

struct Decoded {
    HRESULT create = E_FAIL; // the code of CreateAsync's outcome
    HRESULT bitmap = E_FAIL; // the code of GetSoftwareBitmapAsync's outcome, when it got there
    com_ptr<IBitmapDecoder> decoder;
    com_ptr<ISoftwareBitmap> pixels;
};

class Imaging : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoIncrementMTAUsage(&cookie_), S_OK);
        ASSERT_EQ(
            RoGetActivationFactory(HString::from(u"Windows.Graphics.Imaging.BitmapDecoder").get(),
                                   IBitmapDecoderStatics::iid, statics_.put_void()),
            S_OK);
    }
    void TearDown() override { EXPECT_EQ(CoDecrementMTAUsage(cookie_), S_OK); }

    Decoded decode(std::string bytes) {
        return decode(make_object<MemoryStream>(std::move(bytes)));
    }

    Decoded decode(const com_ptr<MemoryStream>& stream) {
        Decoded out;
        com_ptr<IAsyncOperation<IBitmapDecoder>> op;
        EXPECT_EQ(statics_->CreateAsync(stream.get(), op.put()), S_OK);
        auto decoder = test::await(op);
        out.create = decoder.code;
        out.decoder = decoder.result;
        if (FAILED(out.create)) {
            return out;
        }
        auto frame = decoder.result.try_as<IBitmapFrameWithSoftwareBitmap>();
        EXPECT_TRUE(frame);
        com_ptr<IAsyncOperation<ISoftwareBitmap>> bitmap_op;
        EXPECT_EQ(frame->GetSoftwareBitmapAsync(bitmap_op.put()), S_OK);
        auto bitmap = test::await(bitmap_op);
        out.bitmap = bitmap.code;
        out.pixels = bitmap.result;
        return out;
    }

    com_ptr<IBitmapDecoderStatics> statics_;
    CO_MTA_USAGE_COOKIE cookie_ = nullptr;
};

std::string fixture(const char* name) {
    return test::read_file(std::string(SCRIBOLT_FIXTURES) + "/" + name);
}

TEST_F(Imaging, EveryFormatDecodesToTheSameBgraPixels) {
    // The picture is 8 x 6: its left half black, its right half white.
    for (const char* name :
         {"pattern.png", "pattern.jpg", "pattern.bmp", "pattern.gif", "pattern.webp"}) {
        SCOPED_TRACE(name);
        const std::string bytes = fixture(name);
        ASSERT_FALSE(bytes.empty());
        Decoded d = decode(bytes);
        ASSERT_EQ(d.create, S_OK);
        ASSERT_EQ(d.bitmap, S_OK);
        std::uint32_t header_width = 0;
        EXPECT_EQ(d.decoder->get_PixelWidth(&header_width), S_OK);
        EXPECT_EQ(header_width, 8u);

        BitmapPixelFormat format{};
        std::int32_t width = 0, height = 0;
        EXPECT_EQ(d.pixels->get_BitmapPixelFormat(&format), S_OK);
        EXPECT_EQ(format, BitmapPixelFormat::Bgra8);
        EXPECT_EQ(d.pixels->get_PixelWidth(&width), S_OK);
        EXPECT_EQ(d.pixels->get_PixelHeight(&height), S_OK);
        EXPECT_EQ(width, 8);
        EXPECT_EQ(height, 6);

        const Image& image = d.pixels.try_as<IBitmapPixels>()->Pixels();
        ASSERT_EQ(image.stride, 32u);
        ASSERT_EQ(image.bgra.size(), 32u * 6);
        for (std::uint32_t y = 0; y < 6; ++y) {
            const std::uint8_t* dark = &image.bgra[y * 32 + 0 * 4];
            const std::uint8_t* light = &image.bgra[y * 32 + 7 * 4];
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_LT(dark[channel], 40) << "row " << y;
                EXPECT_GT(light[channel], 215) << "row " << y;
            }
            EXPECT_EQ(dark[3], 255) << "opaque pictures are opaque";
        }
    }
}

TEST_F(Imaging, ContentThatIsNoSupportedImageIsTheComponentError) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text", "this is not a picture, whatever its name says\n"},
        {"empty", ""},
        {"a few bytes", "GIF"},
        {"tiff", std::string("II*\0\x08\0\0\0", 8) + std::string(64, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes).create, WINCODEC_ERR_COMPONENTNOTFOUND);
    }
}

TEST_F(Imaging, TruncatedImagesFailAsImagingErrorsWithoutCrashing) {
    for (const char* name : {"pattern.png", "pattern.jpg", "pattern.bmp", "pattern.gif",
                             "pattern.webp", "english.png"}) {
        SCOPED_TRACE(name);
        const std::string bytes = fixture(name);
        for (std::size_t keep = 12; keep < bytes.size(); keep += 1 + bytes.size() / 64) {
            // Twelve bytes are the least from which every format can be told.
            SCOPED_TRACE(keep);
            Decoded d = decode(bytes.substr(0, keep));
            if (FAILED(d.create)) {
                EXPECT_EQ(d.create, WINCODEC_ERR_BADIMAGE);
            } else if (FAILED(d.bitmap)) {
                EXPECT_EQ(d.bitmap, WINCODEC_ERR_BADIMAGE);
            } else {
                // Some decoders fill in what is missing; the picture keeps its announced size.
                std::int32_t width = 0;
                d.pixels->get_PixelWidth(&width);
                EXPECT_GT(width, 0);
            }
        }
    }
}

std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string le16(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// A GIF frame of two colours, black left and white right, its data written with a clear code
// before every second pixel so that the code size never grows.
std::string gif_frame(std::uint32_t width, std::uint32_t height) {
    std::vector<int> codes;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        if (i % 2 == 0) {
            codes.push_back(4);
        }
        codes.push_back(i % width < width / 2 ? 0 : 1);
    }
    codes.push_back(5);
    std::string packed;
    std::uint32_t acc = 0, bits = 0;
    for (const int code : codes) {
        acc |= static_cast<std::uint32_t>(code) << bits;
        for (bits += 3; bits >= 8; bits -= 8, acc >>= 8) {
            packed += static_cast<char>(acc & 0xFF);
        }
    }
    if (bits > 0) {
        packed += static_cast<char>(acc & 0xFF);
    }
    std::string out = "," + le16(0) + le16(0) + le16(width) + le16(height) + '\0' + '\x02';
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string part = packed.substr(at, 255);
        out += static_cast<char>(part.size()) + part;
    }
    return out + '\0';
}

// The descriptor of a frame, with the start of its data but not its end.
std::string gif_frame_header(std::uint32_t width, std::uint32_t height) {
    return "," + le16(0) + le16(0) + le16(width) + le16(height) + '\0' + '\x02' + '\x04' +
           std::string(4, '\0');
}

std::string gif(std::uint32_t screen_width, std::uint32_t screen_height, std::string frames) {
    return "GIF89a" + le16(screen_width) + le16(screen_height) + "\x81" + '\0' + '\0' +
           std::string("\0\0\0\xff\xff\xff\xff\0\0\0\xff\0", 12) + frames + ";";
}

std::string png_header(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0) + std::string(16, '\0');
}

TEST_F(Imaging, PictureTooLargeForMemoryIsRefusedFromItsHeader) {
    // Only headers: if the decoder tried to decode these it would fail differently, or run out of
    // memory, instead of reporting the size.
    std::string bmp = "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(100000) + le32(100000) +
                      std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    // A GIF's size is its first frame's, whatever its logical screen says.
    std::string gif_frame_too_large = gif(1, 1, gif_frame_header(20000, 20000));
    std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + std::string("\x00\x10JFIF\0", 7) +
                       std::string(9, '\0') + std::string("\xff\xc0\x00\x11\x08", 5) +
                       std::string("\xff\xff\xff\xff", 4) + std::string(12, '\0');
    for (const auto& [name, bytes] : {std::pair{"bmp", bmp},
                                      {"png", png_header(60000, 60000)},
                                      {"gif", gif_frame_too_large},
                                      {"jpeg", jpeg}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decode(bytes).create, WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    }
}

TEST_F(Imaging, GifDecodesItsFirstFrameOnly) {
    // A small logical screen does not hide a large first frame, and the frames after the first
    // are never decoded: the second one here is huge and broken.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"one frame", gif(8, 6, gif_frame(8, 6))},
        {"screen smaller than the frame", gif(1, 1, gif_frame(8, 6))},
        {"a broken huge second frame",
         gif(8, 6, gif_frame(8, 6) + gif_frame_header(16000, 16000) + std::string(1000, '\x7f'))},
        {"an extension before the frame",
         gif(8, 6, std::string("\x21\xfe\x05hello\x00", 9) + gif_frame(8, 6))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.bytes);
        ASSERT_EQ(d.create, S_OK);
        ASSERT_EQ(d.bitmap, S_OK);
        const Image& image = d.pixels.try_as<IBitmapPixels>()->Pixels();
        ASSERT_EQ(image.width, 8u);
        ASSERT_EQ(image.height, 6u);
        EXPECT_LT(image.bgra[0], 40);
        EXPECT_GT(image.bgra[7 * 4], 215);
    }
    // Without a frame there is no picture.
    EXPECT_EQ(decode(gif(8, 6, "")).create, WINCODEC_ERR_BADIMAGE);
}

TEST_F(Imaging, MetadataBeforeTheSizeIsPassedOver) {
    // The header readers walk past what comes before the size: JPEG comment segments of almost
    // 64 KiB each (beyond one read window of the decoder), and a GIF comment of many blocks.
    std::string comments;
    for (int i = 0; i < 3; ++i) {
        comments += std::string("\xff\xfe\xff\xf0", 4) + std::string(0xFFF0 - 2, 'c');
    }
    const std::string jpeg = fixture("pattern.jpg");
    std::string gif_comment = "\x21\xfe";
    for (int i = 0; i < 600; ++i) {
        gif_comment += '\xff' + std::string(255, 'c');
    }
    gif_comment += '\0';
    for (const auto& [name, bytes] :
         {std::pair{"jpeg", jpeg.substr(0, 2) + comments + jpeg.substr(2)},
          {"gif", gif(8, 6, gif_comment + gif_frame(8, 6))}}) {
        SCOPED_TRACE(name);
        Decoded d = decode(bytes);
        ASSERT_EQ(d.create, S_OK);
        ASSERT_EQ(d.bitmap, S_OK);
        std::int32_t width = 0, height = 0;
        d.pixels->get_PixelWidth(&width);
        d.pixels->get_PixelHeight(&height);
        EXPECT_EQ(width, 8);
        EXPECT_EQ(height, 6);
    }
}

TEST_F(Imaging, PictureTheRecogniserRefusesBySizeIsNotDecoded) {
    // A PNG header with no pixel data: decoding it would fail. The bitmap of a picture wider or
    // taller than the recogniser accepts carries only its size, so that the recogniser refuses
    // it as it refuses every picture of that size, without the pixels' memory or time.
    for (const auto& [width, height] : {std::pair{16384u, 16384u}, {10001u, 1u}, {1u, 30000u}}) {
        SCOPED_TRACE(width);
        Decoded d = decode(png_header(width, height));
        ASSERT_EQ(d.create, S_OK);
        ASSERT_EQ(d.bitmap, S_OK);
        std::int32_t w = 0, h = 0;
        d.pixels->get_PixelWidth(&w);
        d.pixels->get_PixelHeight(&h);
        EXPECT_EQ(w, static_cast<std::int32_t>(width));
        EXPECT_EQ(h, static_cast<std::int32_t>(height));
        EXPECT_TRUE(d.pixels.try_as<IBitmapPixels>()->Pixels().bgra.empty());
    }
    // At the recogniser's limit the picture is decoded, and its missing data is an error.
    EXPECT_EQ(decode(png_header(10000, 1)).bitmap, WINCODEC_ERR_BADIMAGE);
}

TEST_F(Imaging, OnlyTheBytesThePictureNeedsAreRead) {
    constexpr std::uint64_t two_gib = std::uint64_t{2} << 30;
    {
        SCOPED_TRACE("a large file that is no picture");
        auto stream = make_object<MemoryStream>("not a picture", two_gib);
        EXPECT_EQ(decode(stream).create, WINCODEC_ERR_COMPONENTNOTFOUND);
        EXPECT_LE(stream->served, 64u);
    }
    for (const char* name : {"pattern.png", "pattern.jpg", "pattern.gif"}) {
        SCOPED_TRACE(std::string("a small picture with a large tail: ") + name);
        auto stream = make_object<MemoryStream>(fixture(name), two_gib);
        Decoded d = decode(stream);
        ASSERT_EQ(d.create, S_OK);
        EXPECT_EQ(d.bitmap, S_OK);
        EXPECT_LE(stream->served, tess::max_image_bytes(8 * 6) + (128u << 10));
    }
}

} // namespace
