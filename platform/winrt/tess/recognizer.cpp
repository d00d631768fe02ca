#include "engine.h"
#include "languages.h"
#include "task_threads.h"
#include "text.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace winrt::tess {
namespace {

std::unique_ptr<tesseract::TessBaseAPI> make_engine(const std::string& key) {
    // Each engine reads the language files into tables of its own (the shared word lists sit in
    // a cache of the engine's that guards itself), so engines are made side by side.
    const std::string tessdata = tessdata_directory();
    // The engine's diagnostics are of no use to the caller and would clutter the output. Where
    // they go is one setting for the whole process, not one per engine: it is set once, before
    // the first engine, because engines made side by side would otherwise write it together.
    static const bool diagnostics_silenced = [] {
        tesseract::TessBaseAPI settings;
        return settings.SetVariable("debug_file", "/dev/null");
    }();
    (void)diagnostics_silenced;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(tessdata.c_str(), key.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        return nullptr;
    }
    return api;
}

struct Line {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
};

std::vector<Line> read_lines(tesseract::TessBaseAPI& api) {
    std::vector<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it == nullptr || it->Empty(tesseract::RIL_TEXTLINE)) {
        return lines;
    }
    do {
        Line line;
        it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
        // The line's own text tells where the engine put spaces between its words.
        std::unique_ptr<char[]> line_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const std::string_view spaced = line_text != nullptr ? line_text.get() : "";
        std::size_t pos = 0;
        std::vector<WordBox> words;
        for (;;) {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (text != nullptr && text[0] != '\0') {
                WordBox word;
                word.text = text.get();
                it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right,
                                &word.bottom);
                const std::size_t found = spaced.find(word.text, pos);
                if (found != std::string_view::npos) {
                    word.space_before =
                        spaced.substr(pos, found - pos).find(' ') != std::string_view::npos;
                    pos = found + word.text.size();
                }
                words.push_back(std::move(word));
            }
            if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) ||
                !it->Next(tesseract::RIL_WORD)) {
                break;
            }
        }
        line.text = join_words(words);
        if (!line.text.empty()) {
            lines.push_back(std::move(line));
        }
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

// Groups lines into rows, top to bottom, and joins each row left to right: the order in which a
// reader sees table cells and dialog fields, which the engine's block-by-block order breaks up.
// A line joins a row when it overlaps the row's first line by more than half the taller of the
// two, so that a tall box around two lines never pulls its neighbours into one row.
std::vector<Line> order_by_position(std::vector<Line> lines) {
    std::ranges::stable_sort(
        lines, [](const Line& a, const Line& b) { return a.top + a.bottom < b.top + b.bottom; });
    std::vector<std::vector<Line>> rows;
    for (auto& line : lines) {
        if (!rows.empty()) {
            const Line& anchor = rows.back().front();
            const int overlap =
                std::min(anchor.bottom, line.bottom) - std::max(anchor.top, line.top);
            const int taller = std::max(anchor.bottom - anchor.top, line.bottom - line.top);
            if (taller > 0 && overlap * 2 > taller) {
                rows.back().push_back(std::move(line));
                continue;
            }
        }
        rows.emplace_back();
        rows.back().push_back(std::move(line));
    }
    std::vector<Line> ordered;
    for (auto& row : rows) {
        std::ranges::stable_sort(row, [](const Line& a, const Line& b) { return a.left < b.left; });
        Line joined = std::move(row.front());
        for (std::size_t i = 1; i < row.size(); ++i) {
            // Lines that share a row are apart, in columns or fields: a space stays between them.
            joined.text += " " + row[i].text;
        }
        ordered.push_back(std::move(joined));
    }
    return ordered;
}

} // namespace

std::size_t processors() {
    return std::max(1u, std::thread::hardware_concurrency());
}

EnginePool<tesseract::TessBaseAPI>& engine_pool() {
    // The pool lives until the process ends and is never destroyed: the engine's language data
    // sits in a cache of the engine's own that is torn down at exit before a static pool would
    // be, and a task still running at exit must not find its engine gone. It stops releasing
    // idle engines at exit, before that cache goes.
    static auto* pool = [] {
        EnginePoolLimits limits;
        limits.capacity = processors();
        limits.idle_timeout = std::chrono::seconds(20);
        // Released engines leave their memory free in the allocator's arenas of many threads;
        // it is handed back to the system so that the program returns to its idle size.
        limits.after_release = [] { malloc_trim(0); };
        auto* made = new EnginePool<tesseract::TessBaseAPI>(make_engine, std::move(limits));
        std::atexit([] { engine_pool().stop_releasing(); });
        return made;
    }();
    return *pool;
}

static TaskThreads& task_threads() {
    // One thread per processor: the engine pool lends no more engines than that at a time, so
    // more threads would only wait. Never destroyed, for the same reason as the pool.
    static auto* threads = new TaskThreads(processors());
    return *threads;
}

namespace {

constexpr l_int32 kBandMargin = 16;

// Recognises one band of the prepared picture with an engine of its own and gives its lines in
// display order.
// Keeps the engine's own parallel loops on the calling thread while it lives. The bands, and
// concurrent calls, already keep the processors busy; the engine's short parallel loops on top
// of them only add threads that wait for each other.
class SerialParallelRegions {
public:
    explicit SerialParallelRegions(bool serial)
        : serial_(serial), saved_(serial ? omp_get_max_active_levels() : 0) {
        if (serial_) {
            omp_set_max_active_levels(0);
        }
    }
    SerialParallelRegions(const SerialParallelRegions&) = delete;
    SerialParallelRegions& operator=(const SerialParallelRegions&) = delete;
    ~SerialParallelRegions() {
        if (serial_) {
            omp_set_max_active_levels(saved_);
        }
    }

private:
    bool serial_;
    int saved_;
};

std::expected<std::vector<Line>, std::int32_t>
recognize_band(Pix* band, const std::string& key, double scale, const RecognizeOptions& options) {
    const SerialParallelRegions serial(options.serial_engine);
    try {
        auto lease = engine_pool().acquire(key);
        if (!lease) {
            return std::unexpected(kFail);
        }
        tesseract::TessBaseAPI& api = **lease;
        api.SetPageSegMode(static_cast<tesseract::PageSegMode>(options.page_segmentation));
        // Local thresholds need a window of the picture around each pixel; a picture only a
        // few pixels high or wide gets the global threshold, which has no such need.
        constexpr l_int32 kMinLocalSide = 32;
        const bool local_fits = std::min(pixGetWidth(band), pixGetHeight(band)) >= kMinLocalSide;
        const int thresholding = local_fits ? options.thresholding : 0;
        api.SetVariable("thresholding_method", std::to_string(thresholding).c_str());
        api.SetVariable("thresholding_kfactor", std::to_string(options.sauvola_k).c_str());
        api.SetVariable("tessedit_do_invert", options.retry_inverted ? "1" : "0");
        api.SetVariable("thresholding_window_size", std::to_string(options.sauvola_window).c_str());
        api.SetImage(band);
        // Screen pictures carry no reliable resolution; the engine's size filters assume a
        // printed page, so it is told the resolution of a screen, scaled like the picture.
        const int ppi = static_cast<int>(std::lround(96.0 * scale));
        api.SetSourceResolution(ppi);
        int failed = api.Recognize(nullptr);
        if (failed != 0 && thresholding != 0) {
            // Should a local threshold still fail, the global one is tried before giving up.
            api.SetVariable("thresholding_method", "0");
            api.SetImage(band);
            api.SetSourceResolution(ppi);
            failed = api.Recognize(nullptr);
        }
        if (failed != 0) {
            api.Clear();
            lease->discard();
            return std::unexpected(kFail);
        }
        std::vector<Line> lines = read_lines(api);
        api.Clear();
        if (options.order_by_position) {
            lines = order_by_position(std::move(lines));
        }
        return lines;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOutOfMemory);
    } catch (...) {
        return std::unexpected(kFail);
    }
}

} // namespace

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
        // Bands of whole lines are recognised at the same time on engines of their own, which
        // divides the time of a full page by the number of bands.
        const l_int32 width = pixGetWidth(prepared.pix.get());
        const l_int32 height = pixGetHeight(prepared.pix.get());
        std::vector<l_int32> edges{0};
        for (const l_int32 cut :
             band_cuts(prepared.pix.get(), options.bands, options.min_band_height)) {
            edges.push_back(cut);
        }
        edges.push_back(height);
        std::vector<PixPtr> bands;
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            if (edges.size() == 2) {
                bands.push_back(std::move(prepared.pix));
                break;
            }
            BoxPtr box(boxCreate(0, edges[i], width, edges[i + 1] - edges[i]));
            PixPtr clipped(box ? pixClipRectangle(prepared.pix.get(), box.get(), nullptr)
                               : nullptr);
            // The engine drops lines that touch the picture's edge, so every band gets a white
            // margin such as the whole picture had around those lines.
            PixPtr band(clipped ? pixAddBorder(clipped.get(), kBandMargin, 255) : nullptr);
            if (band == nullptr) {
                return std::unexpected(kOutOfMemory);
            }
            bands.push_back(std::move(band));
        }

        using Result = std::expected<std::vector<Line>, std::int32_t>;
        std::vector<Result> results(bands.size(), std::unexpected(kFail));
        std::vector<std::function<void()>> tasks;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            tasks.emplace_back([&, i] {
                results[i] = recognize_band(bands[i].get(), key, prepared.scale, options);
            });
        }
        task_threads().run_all(std::move(tasks));

        std::string text;
        for (const auto& result : results) {
            if (!result) {
                return std::unexpected(result.error());
            }
            for (const auto& line : *result) {
                if (!text.empty()) {
                    text += '\n';
                }
                text += line.text;
            }
        }
        return text;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOutOfMemory);
    } catch (...) {
        return std::unexpected(kFail);
    }
}

std::expected<std::string, std::int32_t> recognize(const Image& image,
                                                   const std::vector<std::string>& languages) {
    return recognize_with(image, languages, RecognizeOptions{});
}

} // namespace winrt::tess
