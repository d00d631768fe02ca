#include "bands.h"
#include "engine_setup.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace winrt::tess {

// Hands a picture to the engine with the settings of a recognition.
void set_picture(tesseract::TessBaseAPI& api, Pix* pix, double scale, int segmentation,
                 int thresholding, const RecognizeOptions& options) {
    api.SetPageSegMode(static_cast<tesseract::PageSegMode>(segmentation));
    // Local thresholds need a window of the picture around each pixel; a picture only a few
    // pixels high or wide gets the global threshold, which has no such need.
    constexpr l_int32 kMinLocalSide = 32;
    if (std::min(pixGetWidth(pix), pixGetHeight(pix)) < kMinLocalSide) {
        thresholding = 0;
    }
    api.SetVariable("thresholding_method", std::to_string(thresholding).c_str());
    api.SetVariable("thresholding_kfactor", std::to_string(options.sauvola_k).c_str());
    api.SetVariable("tessedit_do_invert", options.retry_inverted ? "1" : "0");
    api.SetVariable("thresholding_window_size", std::to_string(options.sauvola_window).c_str());
    api.SetImage(pix);
    // Screen pictures carry no reliable resolution; the engine's size filters assume a printed
    // page, so it is told the resolution of a screen, scaled like the picture.
    api.SetSourceResolution(static_cast<int>(std::lround(96.0 * scale)));
}

// Recognises a picture on the engine as it was handed over, falling back from a local threshold
// to the global one should the first fail; false when both fail.
bool recognize_set(tesseract::TessBaseAPI& api, Pix* pix, double scale, int segmentation,
                   int thresholding, const RecognizeOptions& options) {
    if (api.Recognize(nullptr) == 0) {
        return true;
    }
    if (thresholding == 0) {
        return false;
    }
    set_picture(api, pix, scale, segmentation, 0, options);
    return api.Recognize(nullptr) == 0;
}

// Recognises the prepared page in bands of whole lines at the same time on engines of their
// own, which divides the time of a full page by the number of bands. The lines come back with
// their boxes in the page, each band's blocks numbered apart from the others'.
Lines recognize_bands(Pix* page, double scale, const std::string& key, int thresholding,
                      const RecognizeOptions& options) {
    constexpr l_int32 kBandMargin = 16;
    constexpr int kBlocksPerBand = 1 << 20;
    const l_int32 width = pixGetWidth(page);
    const l_int32 height = pixGetHeight(page);
    std::vector<l_int32> edges{0};
    for (const l_int32 cut : band_cuts(page, options.bands, options.min_band_height)) {
        edges.push_back(cut);
    }
    edges.push_back(height);
    struct Band {
        PixPtr pix;
        Pix* view = nullptr;
        int dy = 0;
    };
    std::vector<Band> bands;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        if (edges.size() == 2) {
            bands.push_back({nullptr, page, 0});
            break;
        }
        BoxPtr box(boxCreate(0, edges[i], width, edges[i + 1] - edges[i]));
        PixPtr clipped(box ? pixClipRectangle(page, box.get(), nullptr) : nullptr);
        // The engine drops lines that touch the picture's edge, so every band gets a white
        // margin such as the whole picture had around those lines.
        PixPtr band(clipped ? pixAddBorder(clipped.get(), kBandMargin, 255) : nullptr);
        if (band == nullptr) {
            return std::unexpected(kOutOfMemory);
        }
        Pix* view = band.get();
        bands.push_back({std::move(band), view, edges[i] - kBandMargin});
    }
    std::vector<Lines> results(bands.size(), std::vector<Line>{});
    std::vector<std::function<void()>> tasks;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        tasks.emplace_back([&, i] {
            results[i] =
                with_engine(key, options.serial_engine, [&](tesseract::TessBaseAPI& api) -> Lines {
                    Pix* pix = bands[i].view;
                    set_picture(api, pix, scale, options.page_segmentation, thresholding, options);
                    if (!recognize_set(api, pix, scale, options.page_segmentation, thresholding,
                                       options)) {
                        return std::unexpected(kFail);
                    }
                    const int dx = bands[i].pix != nullptr ? -kBandMargin : 0;
                    return read_lines(api, static_cast<int>(i) * kBlocksPerBand, dx, bands[i].dy);
                });
        });
    }
    task_threads().run_all(std::move(tasks));
    std::vector<Line> lines;
    for (auto& result : results) {
        for (auto& line : TRY(std::move(result))) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace winrt::tess
