#include "activation.h"
#include "imaging.h"
#include "tess/engine.h"
#include "tess/image_file.h"

#include <algorithm>

namespace winrt {
namespace {

class SoftwareBitmap final : public Implements<ISoftwareBitmap, IBitmapPixels, IAgileObject> {
public:
    explicit SoftwareBitmap(tess::Image image) : image_(std::move(image)) {}

    HRESULT get_BitmapPixelFormat(BitmapPixelFormat* format) noexcept override {
        RETURN_IF_NULL_POINTER(format);
        *format = BitmapPixelFormat::Bgra8;
        return S_OK;
    }
    HRESULT get_PixelWidth(std::int32_t* width) noexcept override {
        RETURN_IF_NULL_POINTER(width);
        *width = static_cast<std::int32_t>(image_.width);
        return S_OK;
    }
    HRESULT get_PixelHeight(std::int32_t* height) noexcept override {
        RETURN_IF_NULL_POINTER(height);
        *height = static_cast<std::int32_t>(image_.height);
        return S_OK;
    }
    const tess::Image& Pixels() noexcept override { return image_; }

private:
    const tess::Image image_;
};

// Reads from the stream at an offset. The decoder's reads are its own: nothing else moves the
// stream's position while it works.
tess::ReadAt stream_reader(IRandomAccessStream* stream) {
    return [stream](std::uint64_t offset, std::uint8_t* buffer,
                    std::size_t size) -> std::expected<std::size_t, std::int32_t> {
        if (HRESULT hr = stream->Seek(offset); FAILED(hr)) {
            return std::unexpected(hr);
        }
        std::size_t filled = 0;
        while (filled < size) {
            const std::size_t chunk = std::min<std::size_t>(size - filled, 1u << 30);
            std::uint32_t read = 0;
            if (HRESULT hr =
                    stream->Read(buffer + filled, static_cast<std::uint32_t>(chunk), &read);
                FAILED(hr)) {
                return std::unexpected(hr);
            }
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

class BitmapDecoder final
    : public Implements<IBitmapDecoder, IBitmapFrameWithSoftwareBitmap, IAgileObject> {
public:
    BitmapDecoder(com_ptr<IRandomAccessStream> stream, tess::ImageHeader header)
        : stream_(std::move(stream)), header_(header) {}

    HRESULT get_PixelWidth(std::uint32_t* width) noexcept override {
        RETURN_IF_NULL_POINTER(width);
        *width = header_.width;
        return S_OK;
    }
    HRESULT get_PixelHeight(std::uint32_t* height) noexcept override {
        RETURN_IF_NULL_POINTER(height);
        *height = header_.height;
        return S_OK;
    }

    HRESULT
    GetSoftwareBitmapAsync(IAsyncOperation<ISoftwareBitmap>** operation) noexcept override {
        using Outcome = AsyncOutcome<ISoftwareBitmap>;
        return start_operation<ISoftwareBitmap>(
            [stream = stream_, header = header_]() -> Outcome {
                // The recogniser refuses a picture this wide or tall by its size alone, so its
                // pixels are not decoded: the bitmap carries the size and no pixels, and the
                // recogniser gives it the refusal it gives every picture of that size.
                if (header.width > tess::kMaxImageDimension ||
                    header.height > tess::kMaxImageDimension) {
                    tess::Image refused;
                    refused.width = header.width;
                    refused.height = header.height;
                    refused.stride = header.width * 4;
                    return Outcome::success(make_software_bitmap(std::move(refused)));
                }
                auto image =
                    tess::decode_image(stream_reader(stream.get()), header, max_decoded_pixels);
                if (!image) {
                    return Outcome::failure(to_hresult(image.error()));
                }
                return Outcome::success(make_software_bitmap(std::move(*image)));
            },
            operation);
    }

private:
    const com_ptr<IRandomAccessStream> stream_;
    const tess::ImageHeader header_;
};

class BitmapDecoderFactory final
    : public Implements<IActivationFactory, IBitmapDecoderStatics, IAgileObject> {
public:
    HRESULT ActivateInstance(IUnknown** instance) noexcept override {
        if (instance) {
            *instance = nullptr;
        }
        return report_error(E_NOTIMPL);
    }

    HRESULT CreateAsync(IRandomAccessStream* stream,
                        IAsyncOperation<IBitmapDecoder>** operation) noexcept override {
        if (!stream) {
            if (operation) {
                *operation = nullptr;
            }
            return report_error(E_INVALIDARG);
        }
        using Outcome = AsyncOutcome<IBitmapDecoder>;
        return start_operation<IBitmapDecoder>(
            [stream = com_ptr<IRandomAccessStream>::copy(stream)]() -> Outcome {
                // Only the first bytes and the header are read here; the pixels are read when
                // the bitmap is asked for.
                auto header =
                    tess::read_image_header(stream_reader(stream.get()), max_decoded_pixels);
                if (!header) {
                    return Outcome::failure(to_hresult(header.error()));
                }
                return Outcome::success(make_object<BitmapDecoder>(stream, *header));
            },
            operation);
    }
};

} // namespace

com_ptr<ISoftwareBitmap> make_software_bitmap(tess::Image image) {
    auto b = make_object<SoftwareBitmap>(std::move(image));
    return com_ptr<ISoftwareBitmap>::attach(b.detach());
}

com_ptr<IUnknown> make_bitmap_decoder_factory() {
    auto f = make_object<BitmapDecoderFactory>();
    return com_ptr<IUnknown>::attach(static_cast<IActivationFactory*>(f.detach()));
}

} // namespace winrt
