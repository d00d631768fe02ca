/*
 * Renders SVG files with librsvg onto a cairo surface and hands out the result as pixels or as PNG
 * bytes. render_surface is the common first step. png_rgba lets cairo encode that surface
 * directly, while render_svg converts it to straight alpha, and png_grey_alpha builds on those
 * pixels to write a two-channel file with libpng. Failures come back as text; library objects are
 * released by smart pointers, except for libpng's, which are freed by hand on each way out.
 */
#include "render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <memory>

namespace scribolt::tools {
namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
// Takes a void pointer, as g_object_unref does, so it fits any GObject type.
struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

std::expected<Surface, std::string> render_surface(const std::filesystem::path& svg,
                                                   std::uint32_t size) {
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, ObjectUnref> handle(rsvg_handle_new_from_file(svg.c_str(), &error));
    if (!handle) {
        // The error object belongs to the caller, so its message is copied before it is freed.
        std::string message = svg.string() + ": " + error->message;
        g_error_free(error);
        return std::unexpected(std::move(message));
    }
    const auto side = static_cast<int>(size);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
    // The viewport equals the surface in pixels, so the size asked for decides the scale, not the
    // size named in the SVG.
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        std::string message = svg.string() + ": " + error->message;
        g_error_free(error);
        return std::unexpected(std::move(message));
    }
    // Pending drawing must reach the pixel memory before straight_rgba reads it directly.
    cairo_surface_flush(surface.get());
    return surface;
}

// Divides with rounding to the nearest: channel 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
// Alpha must not be 0, and the channel must not exceed alpha or the result does not fit a byte.
std::uint8_t unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((channel * 255 + alpha / 2) / alpha);
}

// Cairo keeps each pixel as one native-endian word, alpha in the top byte, colours
// premultiplied by it.
Image straight_rgba(cairo_surface_t* surface, std::uint32_t size) {
    Image image{size, Bytes(std::size_t{size} * size * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < size; ++y) {
        // The stride counts bytes and may be more than four per pixel, so the row is found on the
        // byte pointer before the cast to words.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{stride} * y);
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::uint32_t word = row[x];
            // For the word 0x80400000 alpha is 128 and red 64, which comes out as (128, 0, 0,
            // 128).
            const std::uint32_t a = word >> 24;
            std::uint8_t* out = &image.rgba[(std::size_t{y} * size + x) * 4];
            if (a == 0) {
                continue; // a clear pixel stays (0, 0, 0, 0)
            }
            out[0] = unpremultiply((word >> 16) & 0xFF, a);
            out[1] = unpremultiply((word >> 8) & 0xFF, a);
            out[2] = unpremultiply(word & 0xFF, a);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

} // namespace

std::expected<Image, std::string> render_svg(const std::filesystem::path& svg, std::uint32_t size) {
    auto surface = render_surface(svg, size);
    if (!surface) {
        return std::unexpected(surface.error());
    }
    return straight_rgba(surface->get(), size);
}

std::expected<Bytes, std::string> png_rgba(const std::filesystem::path& svg, std::uint32_t size) {
    auto surface = render_surface(svg, size);
    if (!surface) {
        return std::unexpected(surface.error());
    }
    Bytes png;
    // Cairo delivers the file in pieces, so each call appends. The lambda captures nothing because
    // it must convert to a C function pointer; the target travels through closure instead.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<Bytes*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface->get(), append, &png) != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(svg.string() + ": cannot write PNG");
    }
    return png;
}

std::expected<Bytes, std::string> png_grey_alpha(const std::filesystem::path& svg,
                                                 std::uint32_t size) {
    const auto image = render_svg(svg, size);
    if (!image) {
        return std::unexpected(image.error());
    }
    Bytes grey(std::size_t{size} * size * 2);
    for (std::size_t i = 0; i < std::size_t{size} * size; ++i) {
        const std::uint8_t* p = &image->rgba[i * 4];
        // Only the red channel is stored below, so a coloured picture is refused instead of
        // silently losing its colour. Clear pixels are all zero and pass.
        if (p[0] != p[1] || p[1] != p[2]) {
            return std::unexpected(svg.string() + ": the picture is not grey");
        }
        grey[i * 2] = p[0];
        grey[i * 2 + 1] = p[3];
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null if either of the two structures could not be made, so one test serves both.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected("no memory for the PNG writer");
    }
    Bytes out;
    // libpng reports its errors by jumping back here; nothing below owns a resource that the
    // jump would skip releasing, beyond what png_destroy_write_struct frees.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected(svg.string() + ": cannot write PNG");
    }
    // Output goes to memory: libpng hands the pointer to out back through png_get_io_ptr. This and
    // the calls below must come after setjmp, since an error in them jumps there.
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(writer));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    // The row layout promised here, two bytes per pixel without interlacing, is what the grey
    // buffer holds; png_write_row takes size * 2 bytes from each pointer it is given.
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < size; ++y) {
        png_write_row(png, &grey[std::size_t{y} * size * 2]);
    }
    // Writes the data still held by the compressor and the closing chunk, so out is complete only
    // after this call.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace scribolt::tools
