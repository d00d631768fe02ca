#include "temp_dir.h"
#include "test_objects.h"

#include "winrt/activation.h"
#include "winrt/apartment.h"
#include "winrt/imaging.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace winrt;

// A stream over bytes in memory, so that decoding needs no file.
class MemoryStream final : public Implements<IRandomAccessStream> {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    HRESULT get_Size(std::uint64_t* size) noexcept override {
        *size = bytes_.size();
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
        const std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        *read = static_cast<std::uint32_t>(std::min<std::size_t>(count, left));
        std::memcpy(buffer, bytes_.data() + position_, *read);
        position_ += *read;
        return S_OK;
    }

private:
    std::string bytes_;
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
    void TearDown() override { CoDecrementMTAUsage(cookie_); }

    Decoded decode(std::string bytes) {
        Decoded out;
        auto stream = make_object<MemoryStream>(std::move(bytes));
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

        const tess::Image& image = d.pixels.try_as<IBitmapPixels>()->Pixels();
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

TEST_F(Imaging, PictureTooLargeForMemoryIsRefusedFromItsHeader) {
    // Only headers: if the decoder tried to decode these it would fail differently, or run out of
    // memory, instead of reporting the size.
    std::string bmp = "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(100000) + le32(100000) +
                      std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(60000) +
                      be32(60000) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0) +
                      std::string(16, '\0');
    std::string gif = std::string("GIF89a") + "\xff\xff\xff\xff" + std::string(16, '\0');
    for (const auto& [name, bytes] : {std::pair{"bmp", bmp}, {"png", png}, {"gif", gif}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(decode(bytes).create, WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
    }
}

} // namespace
