#include "activation.h"
#include "imaging.h"

#include <leptonica/allheaders.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace winrt {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SoftwareBitmap final : public Implements<ISoftwareBitmap, IBitmapPixels, IAgileObject> {
public:
    explicit SoftwareBitmap(tess::Image image) : image_(std::move(image)) {}

    HRESULT get_BitmapPixelFormat(BitmapPixelFormat* format) noexcept override {
        if (!format) {
            return report_error(E_POINTER);
        }
        *format = BitmapPixelFormat::Bgra8;
        return S_OK;
    }
    HRESULT get_PixelWidth(std::int32_t* width) noexcept override {
        if (!width) {
            return report_error(E_POINTER);
        }
        *width = static_cast<std::int32_t>(image_.width);
        return S_OK;
    }
    HRESULT get_PixelHeight(std::int32_t* height) noexcept override {
        if (!height) {
            return report_error(E_POINTER);
        }
        *height = static_cast<std::int32_t>(image_.height);
        return S_OK;
    }
    const tess::Image& Pixels() noexcept override { return image_; }

private:
    const tess::Image image_;
};

struct PixDeleter {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

void quiet_decoder_messages() {
    // The decoding library reports broken input on the error output; the caller gets an error
    // code instead, so its messages are only noise.
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

std::uint32_t le16(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct Header {
    std::uint32_t width = 0, height = 0;
};

// The picture size from the header alone. The library's own header reader decodes whole BMP
// and GIF files, which would defeat the size check, so those two headers are read here.
bool read_header(const Bytes& data, int format, Header& out) {
    if (format == IFF_BMP) {
        if (data.size() < 26) {
            return false;
        }
        const std::uint32_t info_size = le32(data, 14);
        if (info_size == 12) {
            out = {le16(data, 18), le16(data, 20)};
        } else {
            const auto w = static_cast<std::int32_t>(le32(data, 18));
            const auto h = static_cast<std::int32_t>(le32(data, 22));
            if (w <= 0 || h == 0 || h == INT32_MIN) {
                return false;
            }
            out = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h < 0 ? -h : h)};
        }
        return true;
    }
    if (format == IFF_GIF) {
        if (data.size() < 10) {
            return false;
        }
        out = {le16(data, 6), le16(data, 8)};
        return true;
    }
    l_int32 fmt = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
    if (pixReadHeaderMem(data.data(), data.size(), &fmt, &w, &h, &bps, &spp, &cmap) != 0 ||
        w <= 0 || h <= 0) {
        return false;
    }
    out = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    return true;
}

bool fits(const Header& h) {
    return h.width > 0 && h.height > 0 &&
           static_cast<std::uint64_t>(h.width) * h.height <= max_decoded_pixels;
}

// Leptonica keeps 32-bit pixels as words of red, green, blue and alpha from the top byte down.
tess::Image to_bgra(PIX* pix32, bool has_alpha) {
    tess::Image image;
    image.width = pixGetWidth(pix32);
    image.height = pixGetHeight(pix32);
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

class BitmapDecoder final
    : public Implements<IBitmapDecoder, IBitmapFrameWithSoftwareBitmap, IAgileObject> {
public:
    BitmapDecoder(std::shared_ptr<const Bytes> data, Header header)
        : data_(std::move(data)), header_(header) {}

    HRESULT get_PixelWidth(std::uint32_t* width) noexcept override {
        if (!width) {
            return report_error(E_POINTER);
        }
        *width = header_.width;
        return S_OK;
    }
    HRESULT get_PixelHeight(std::uint32_t* height) noexcept override {
        if (!height) {
            return report_error(E_POINTER);
        }
        *height = header_.height;
        return S_OK;
    }

    HRESULT
    GetSoftwareBitmapAsync(IAsyncOperation<ISoftwareBitmap>** operation) noexcept override {
        using Outcome = AsyncOutcome<ISoftwareBitmap>;
        return start_operation<ISoftwareBitmap>(
            [data = data_]() -> Outcome {
                quiet_decoder_messages();
                PixPtr pix(pixReadMem(data->data(), data->size()));
                if (!pix) {
                    return Outcome::failure(WINCODEC_ERR_BADIMAGE);
                }
                // A file may hold a larger frame than its header announced.
                if (!fits({static_cast<std::uint32_t>(pixGetWidth(pix.get())),
                           static_cast<std::uint32_t>(pixGetHeight(pix.get()))})) {
                    return Outcome::failure(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
                }
                // Palette entries are resolved first (with their alpha): the conversion to 32
                // bits reads one-bit pixels as white and black whatever the palette says.
                if (pixGetColormap(pix.get())) {
                    pix.reset(pixRemoveColormap(pix.get(), REMOVE_CMAP_WITH_ALPHA));
                    if (!pix) {
                        return Outcome::failure(WINCODEC_ERR_BADIMAGE);
                    }
                }
                const bool has_alpha = pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4;
                PixPtr pix32(pixConvertTo32(pix.get()));
                if (!pix32) {
                    return Outcome::failure(WINCODEC_ERR_BADIMAGE);
                }
                pix.reset();
                return Outcome::success(make_software_bitmap(to_bgra(pix32.get(), has_alpha)));
            },
            operation);
    }

private:
    const std::shared_ptr<const Bytes> data_;
    const Header header_;
};

// Reads the whole stream from its start.
HRESULT read_all(IRandomAccessStream* stream, Bytes& out) {
    std::uint64_t size = 0;
    HRESULT hr = stream->get_Size(&size);
    if (FAILED(hr)) {
        return hr;
    }
    hr = stream->Seek(0);
    if (FAILED(hr)) {
        return hr;
    }
    out.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    while (filled < out.size()) {
        const std::size_t chunk = std::min<std::size_t>(out.size() - filled, 1u << 30);
        std::uint32_t read = 0;
        hr = stream->Read(out.data() + filled, static_cast<std::uint32_t>(chunk), &read);
        if (FAILED(hr)) {
            return hr;
        }
        if (read == 0) {
            break;
        }
        filled += read;
    }
    out.resize(filled);
    return S_OK;
}

bool supported(int format) {
    return format == IFF_PNG || format == IFF_JFIF_JPEG || format == IFF_BMP || format == IFF_GIF ||
           format == IFF_WEBP;
}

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
                auto data = std::make_shared<Bytes>();
                if (HRESULT hr = read_all(stream.get(), *data); FAILED(hr)) {
                    return Outcome::failure(hr);
                }
                // The format test looks at the first twelve bytes; a shorter file is padded
                // with zeros so that it never reads past the data.
                std::uint8_t head[12] = {};
                if (!data->empty()) {
                    std::memcpy(head, data->data(), std::min(data->size(), sizeof head));
                }
                l_int32 format = IFF_UNKNOWN;
                quiet_decoder_messages();
                if (data->size() < 8 || findFileFormatBuffer(head, &format) != 0 ||
                    !supported(format)) {
                    return Outcome::failure(WINCODEC_ERR_COMPONENTNOTFOUND);
                }
                Header header;
                if (!read_header(*data, format, header)) {
                    return Outcome::failure(WINCODEC_ERR_BADIMAGE);
                }
                if (!fits(header)) {
                    return Outcome::failure(WINCODEC_ERR_IMAGESIZEOUTOFRANGE);
                }
                return Outcome::success(make_object<BitmapDecoder>(std::move(data), header));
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
