// The page-level driver: checks the picture, prepares it, reads it in bands, applies the
// re-read policies and puts the lines in reading order. Each of those steps lives in a file of
// its own (bands, rereads, reading_order, lines, engine_setup); this file only says in which
// order they run and turns an exception into the HRESULT callers expect.

#include "../hresult.h"
#include "bands.h"
#include "base/result.h"
#include "engine.h"
#include "reading_order.h"
#include "rereads.h"
#include "stacked_lines.h"

#include <string>
#include <utility>
#include <vector>

namespace winrt::tess {

std::expected<std::string, std::int32_t> recognize_with(const Image& image,
                                                        const std::vector<std::string>& languages,
                                                        const RecognizeOptions& options) {
    if (image.width > kMaxImageDimension || image.height > kMaxImageDimension) {
        return std::unexpected(kInvalidArgument);
    }
    if (image.width == 0 || image.height == 0 || languages.empty() ||
        image.stride / 4 < image.width || image.bgra.size() / image.stride < image.height) {
        return std::unexpected(kInvalidArgument);
    }
    std::string key;
    for (const auto& language : languages) {
        key += (key.empty() ? "" : "+") + language;
    }

    try {
        Prepared prepared = prepare(image, options.preprocess);
        if (prepared.pix == nullptr) {
            return std::unexpected(kOutOfMemory);
        }
        std::vector<Line> lines = TRY(recognize_bands(prepared.pix.get(), prepared.scale, key,
                                                      options.thresholding, options));
        reread_with_global_threshold(lines, prepared.pix.get(), prepared.scale, key, options);
        if (options.reread_latin_below_confidence > 0.0 && key.find("jpn") != std::string::npos &&
            key != "jpn") {
            reread_latin_in_japanese(lines, prepared.pix.get(), prepared.scale,
                                     options.thresholding, options);
        }
        reread_stacked_lines(lines, prepared.pix.get(), prepared.scale, key, options.thresholding,
                             options);
        return text_of(std::move(lines), options);
    } catch (...) {
        return std::unexpected(hresult_from_caught_exception());
    }
}

std::expected<std::string, std::int32_t> recognize(const Image& image,
                                                   const std::vector<std::string>& languages) {
    return recognize_with(image, languages, RecognizeOptions{});
}

} // namespace winrt::tess
