// BitmapDecoder: reads a stream's image header when it is made, and decodes the first frame's
// pixels into a SoftwareBitmap when asked.
#include "activation.h"
#include "bitmap_reading.h"
#include "hresult.h"
#include "imaging.h"
#include "tess/engine.h"
#include "tess/image_file.h"

#include <utility>

namespace winrt {
namespace {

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
                    Image refused;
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

com_ptr<IUnknown> make_bitmap_decoder_factory() {
    auto f = make_object<BitmapDecoderFactory>();
    return com_ptr<IUnknown>::attach(static_cast<IActivationFactory*>(f.detach()));
}

} // namespace winrt
