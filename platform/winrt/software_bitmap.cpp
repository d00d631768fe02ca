// SoftwareBitmap: decoded BGRA8 pixels with their size, never changed once made.
#include "hresult.h"
#include "imaging.h"

#include <utility>

namespace winrt {
namespace {

// Serves one picture through two interfaces: ISoftwareBitmap reports format and size through out
// pointers, and IBitmapPixels exposes the whole Image. Nothing writes to the image after
// construction, so the getters take no lock.
class SoftwareBitmap final : public Implements<ISoftwareBitmap, IBitmapPixels, IAgileObject> {
public:
    explicit SoftwareBitmap(Image image) : image_(std::move(image)) {}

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
    // Refers into this object rather than copying, so the caller must keep the bitmap alive while
    // reading.
    const Image& Pixels() noexcept override { return image_; }

private:
    const Image image_;
};

} // namespace

com_ptr<ISoftwareBitmap> make_software_bitmap(Image image) {
    auto b = make_object<SoftwareBitmap>(std::move(image));
    // The reference passes from detach to attach without being counted again, while the pointer
    // converts to the interface type.
    return com_ptr<ISoftwareBitmap>::attach(b.detach());
}

} // namespace winrt
