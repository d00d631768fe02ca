// Image decoding: BitmapDecoder tells the format from the content (PNG, JPEG, BMP, GIF's first
// frame, WebP) and SoftwareBitmap holds the decoded pixels as BGRA8.
#pragma once

#include "async.h"
#include "com.h"
#include "pixels.h"
#include "storage.h"

#include <cstdint>

namespace winrt {

enum class BitmapPixelFormat : std::int32_t { Unknown = 0, Bgra8 = 87 };

struct ISoftwareBitmap : IUnknown {
    static constexpr GUID iid{
        0x689E0708, 0x7EEF, 0x483F, {0x96, 0x3F, 0xDA, 0x93, 0x88, 0x18, 0xE0, 0x73}};
    virtual HRESULT get_BitmapPixelFormat(BitmapPixelFormat* format) noexcept = 0;
    virtual HRESULT get_PixelWidth(std::int32_t* width) noexcept = 0;
    virtual HRESULT get_PixelHeight(std::int32_t* height) noexcept = 0;
};

// The layer's own access to a bitmap's pixels, offered by the bitmaps it decodes.
struct IBitmapPixels : IUnknown {
    static constexpr GUID iid{
        0x3B0C2D7E, 0x51A4, 0x4E0B, {0x9C, 0x1D, 0x6F, 0x02, 0x88, 0x4A, 0x17, 0xC5}};
    // The pixels stay valid while the bitmap lives; they never change. The bitmap of a picture
    // wider or taller than the recogniser accepts has its size and an empty pixel buffer.
    virtual const Image& Pixels() noexcept = 0;
};

struct IBitmapDecoder : IUnknown {
    static constexpr GUID iid{
        0xACEF22BA, 0x1D74, 0x4C91, {0x9D, 0xFC, 0x96, 0x20, 0x74, 0x52, 0x33, 0xE6}};
    // The size of the first frame, as its header gives it.
    virtual HRESULT get_PixelWidth(std::uint32_t* width) noexcept = 0;
    virtual HRESULT get_PixelHeight(std::uint32_t* height) noexcept = 0;
};

struct IBitmapFrameWithSoftwareBitmap : IUnknown {
    static constexpr GUID iid{
        0xFE287C9A, 0x420C, 0x4963, {0x87, 0xAD, 0x69, 0x14, 0x36, 0xE0, 0x83, 0x83}};
    // Decodes the first frame into BGRA8 pixels, without scaling or any transform. A picture
    // wider or taller than the recogniser accepts is not decoded: its bitmap has its size and no
    // pixels, and the recogniser refuses it by that size.
    virtual HRESULT
    GetSoftwareBitmapAsync(IAsyncOperation<ISoftwareBitmap>** operation) noexcept = 0;
};

struct IBitmapDecoderStatics : IUnknown {
    static constexpr GUID iid{
        0x438CCB26, 0xBCEF, 0x4E95, {0xBA, 0xD6, 0x23, 0xA8, 0x22, 0xE5, 0x8D, 0x01}};
    // Reads the first bytes of the stream and its image header, and no pixel. A format other
    // than the five known ones is WINCODEC_ERR_COMPONENTNOTFOUND; a broken header
    // WINCODEC_ERR_BADIMAGE; a picture too large to decode in memory
    // WINCODEC_ERR_IMAGESIZEOUTOFRANGE.
    virtual HRESULT CreateAsync(IRandomAccessStream* stream,
                                IAsyncOperation<IBitmapDecoder>** operation) noexcept = 0;
};

// The most pixels a decoder accepts: one BGRA copy and one working copy of this many pixels
// take 2 GiB.
constexpr std::uint64_t max_decoded_pixels = std::uint64_t{1} << 28;

// The factory of Windows.Graphics.Imaging.BitmapDecoder.
com_ptr<IUnknown> make_bitmap_decoder_factory();

// A bitmap holding `image` (BGRA8), as the decoder makes them; for tests and fake classes.
com_ptr<ISoftwareBitmap> make_software_bitmap(Image image);

} // namespace winrt
