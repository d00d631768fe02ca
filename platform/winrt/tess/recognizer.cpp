#include "../hresult.h"
#include "base/result.h"
#include "engine.h"
#include "languages.h"
#include "task_threads.h"
#include "text.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <malloc.h>
#include <map>
#include <omp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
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
    // The layout block the line belongs to, counted over the whole picture.
    int block = 0;
    // The engine's confidence in the line's words (0 to 100), weighed by their lengths, and the
    // number of characters it was weighed over.
    double confidence = 0.0;
    int chars = 0;
    // The line's words with their boxes in the picture.
    std::vector<WordBox> words;
};

// The recognised lines, with boxes moved by (dx, dy) into the picture's coordinates; a line's
// block is `first_block` plus the number of blocks before it in the engine's result.
std::vector<Line> read_lines(tesseract::TessBaseAPI& api, int first_block, int dx, int dy) {
    std::vector<Line> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it == nullptr || it->Empty(tesseract::RIL_TEXTLINE)) {
        return lines;
    }
    int block = first_block - 1;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
            ++block;
        }
        Line line;
        line.block = std::max(block, first_block);
        it->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right, &line.bottom);
        line.left += dx;
        line.right += dx;
        line.top += dy;
        line.bottom += dy;
        // The line's own text tells where the engine put spaces between its words.
        std::unique_ptr<char[]> line_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const std::string_view spaced = line_text != nullptr ? line_text.get() : "";
        std::size_t pos = 0;
        std::vector<WordBox> words;
        double weighed = 0.0;
        for (;;) {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (text != nullptr && text[0] != '\0') {
                WordBox word;
                word.text = text.get();
                it->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right,
                                &word.bottom);
                word.left += dx;
                word.right += dx;
                word.top += dy;
                word.bottom += dy;
                word.confidence = it->Confidence(tesseract::RIL_WORD);
                const std::size_t found = spaced.find(word.text, pos);
                if (found != std::string_view::npos) {
                    word.space_before =
                        spaced.substr(pos, found - pos).find(' ') != std::string_view::npos;
                    pos = found + word.text.size();
                }
                const int length = static_cast<int>(word.text.size());
                weighed += word.confidence * length;
                line.chars += length;
                words.push_back(std::move(word));
            }
            if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) ||
                !it->Next(tesseract::RIL_WORD)) {
                break;
            }
        }
        line.confidence = line.chars > 0 ? weighed / line.chars : 0.0;
        line.text = join_words(words);
        line.words = std::move(words);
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

struct LineBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A block is a column of running text when it holds at least three lines and its lines are
// typically long: many times as wide as they are high, as the lines of an article's column are
// and the labels, fields and cells of a screen are not.
bool is_text_column(const std::vector<const Line*>& lines) {
    constexpr std::size_t kMinLines = 3;
    constexpr double kMinAspect = 12.0;
    if (lines.size() < kMinLines) {
        return false;
    }
    std::vector<double> aspects;
    for (const Line* line : lines) {
        aspects.push_back(static_cast<double>(line->right - line->left) /
                          std::max(1, line->bottom - line->top));
    }
    std::ranges::nth_element(aspects,
                             aspects.begin() + static_cast<std::ptrdiff_t>(aspects.size() / 2));
    return aspects[aspects.size() / 2] >= kMinAspect;
}

// The lines of a page with columns in reading order. The columns are the spans across the page
// of the columns of running text; a line within one span belongs to that column, and one across
// several, such as a heading over them, ends the columns above it. Between such lines each
// column is read down, left to right, its lines in rows.
std::vector<Line> read_by_columns(std::vector<Line> lines, std::vector<LineBox> columns) {
    std::ranges::sort(columns, [](const LineBox& a, const LineBox& b) { return a.left < b.left; });
    std::vector<std::pair<int, int>> spans;
    for (const auto& column : columns) {
        if (!spans.empty() && column.left < spans.back().second) {
            spans.back().second = std::max(spans.back().second, column.right);
        } else {
            spans.emplace_back(column.left, column.right);
        }
    }
    // The span a line falls in, or -1 when it reaches over more than one.
    const auto span_of = [&](const auto& line) {
        int found = -1;
        int nearest = 0;
        int nearest_distance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const auto [left, right] = spans[i];
            if (std::min(right, line.right) - std::max(left, line.left) > 0) {
                if (found >= 0) {
                    return -1;
                }
                found = static_cast<int>(i);
            }
            const int centre = (line.left + line.right) / 2;
            const int distance = centre < left    ? left - centre
                                 : centre > right ? centre - right
                                                  : 0;
            if (distance < nearest_distance) {
                nearest_distance = distance;
                nearest = static_cast<int>(i);
            }
        }
        return found >= 0 ? found : nearest;
    };
    std::ranges::stable_sort(lines, [](const Line& a, const Line& b) { return a.top < b.top; });
    std::vector<Line> ordered;
    std::vector<std::vector<Line>> section(spans.size());
    const auto flush = [&] {
        for (auto& column : section) {
            for (auto& line : order_by_position(std::move(column))) {
                ordered.push_back(std::move(line));
            }
            column.clear();
        }
    };
    for (auto& line : lines) {
        const int span = spans.size() > 1 ? span_of(line) : 0;
        if (span >= 0) {
            section[static_cast<std::size_t>(span)].push_back(std::move(line));
            continue;
        }
        // The engine may join the short line of one column with the line beside it in the
        // next into one line; its words, each within one column, are parted again.
        std::vector<Line> parts(spans.size());
        bool parted = !line.words.empty();
        int previous_span = -1;
        int previous_right = 0;
        for (const auto& word : line.words) {
            // A word in the gap between columns belongs to none: the line, a heading over the
            // columns, stays whole.
            const int word_span = span_of(word);
            const bool inside =
                word_span >= 0 &&
                std::min(spans[static_cast<std::size_t>(word_span)].second, word.right) -
                        std::max(spans[static_cast<std::size_t>(word_span)].first, word.left) >
                    0;
            // Where the words pass from one column to the next, a gap at least as wide as
            // the line is high parts them; a heading's words stand closer.
            const bool apart = previous_span < 0 || previous_span == word_span ||
                               word.left - previous_right >= line.bottom - line.top;
            if (!inside || !apart) {
                parted = false;
                break;
            }
            previous_span = word_span;
            previous_right = word.right;
            Line& part = parts[static_cast<std::size_t>(word_span)];
            if (part.words.empty()) {
                part = Line{{},         word.left,       word.top, word.right, word.bottom,
                            line.block, line.confidence, 0,        {}};
            }
            part.left = std::min(part.left, word.left);
            part.top = std::min(part.top, word.top);
            part.right = std::max(part.right, word.right);
            part.bottom = std::max(part.bottom, word.bottom);
            part.words.push_back(word);
        }
        if (!parted) {
            flush();
            ordered.push_back(std::move(line));
            continue;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].words.empty()) {
                parts[i].words.front().space_before = true;
                parts[i].text = join_words(parts[i].words);
                section[i].push_back(std::move(parts[i]));
            }
        }
    }
    flush();
    return ordered;
}

// The lines in reading order. Without columns of running text, lines are read in rows as a
// screen shows them. With them, each column is read whole, so that side-by-side columns of an
// article are not read across.
std::vector<Line> reading_order(std::vector<Line> lines) {
    std::map<int, std::vector<const Line*>> blocks;
    for (const auto& line : lines) {
        blocks[line.block].push_back(&line);
    }
    std::map<int, bool> column;
    std::vector<LineBox> columns;
    for (const auto& [block, members] : blocks) {
        column[block] = is_text_column(members);
        if (column[block]) {
            LineBox box{members.front()->left, members.front()->top, members.front()->right,
                        members.front()->bottom};
            for (const Line* line : members) {
                box = {std::min(box.left, line->left), std::min(box.top, line->top),
                       std::max(box.right, line->right), std::max(box.bottom, line->bottom)};
            }
            columns.push_back(box);
        }
    }
    // A page is read by columns only where two columns of running text of about the same width
    // stand side by side, apart and overlapping for at least half the shorter one's height. A
    // column of long lines beside a narrower one is a table or a list of options, whose rows
    // are read across.
    bool side_by_side = false;
    for (std::size_t i = 0; i < columns.size() && !side_by_side; ++i) {
        for (std::size_t j = i + 1; j < columns.size() && !side_by_side; ++j) {
            const LineBox& a = columns[i];
            const LineBox& b = columns[j];
            const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const int shorter = std::min(a.bottom - a.top, b.bottom - b.top);
            const int narrower = std::min(a.right - a.left, b.right - b.left);
            const int wider = std::max(a.right - a.left, b.right - b.left);
            side_by_side = (a.right <= b.left || b.right <= a.left) && overlap * 2 >= shorter &&
                           narrower * 5 >= wider * 3;
        }
    }
    if (!side_by_side) {
        return order_by_position(std::move(lines));
    }
    return read_by_columns(std::move(lines), std::move(columns));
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

using Lines = base::Result<std::vector<Line>, std::int32_t>;

// Runs `work` with an engine of the pool, turning its failures into codes. The engine goes back
// cleared; one whose recognition failed is dropped, since it may be in a bad state.
template <class Work> Lines with_engine(const std::string& key, bool serial_engine, Work&& work) {
    const SerialParallelRegions serial(serial_engine);
    try {
        auto lease = engine_pool().acquire(key);
        if (!lease) {
            return std::unexpected(kFail);
        }
        Lines lines = work(**lease);
        (*lease)->Clear();
        if (!lines) {
            lease->discard();
        }
        return lines;
    } catch (...) {
        return std::unexpected(hresult_from_caught_exception());
    }
}

// The engine's confidence in the lines' characters on average; 0 for no characters at all.
double mean_confidence(const std::vector<Line>& lines) {
    double weighed = 0.0;
    int chars = 0;
    for (const auto& line : lines) {
        weighed += line.confidence * line.chars;
        chars += line.chars;
    }
    return chars > 0 ? weighed / chars : 0.0;
}

// The number of characters in lines read with at least the given confidence.
int confident_chars(const std::vector<Line>& lines, double confidence) {
    int chars = 0;
    for (const auto& line : lines) {
        chars += line.confidence >= confidence ? line.chars : 0;
    }
    return chars;
}

// The text of the lines in reading order, one a line.
std::string text_of(std::vector<Line> lines, const RecognizeOptions& options) {
    if (options.order_by_position) {
        lines = reading_order(std::move(lines));
    }
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line.text;
    }
    return text;
}

// True for a word of at least two Latin letters (with any digits and marks) and no other
// script. A single letter, as in the "(F)" of a menu item's access key, is left as it is.
bool is_latin_word(const std::string& text) {
    int letters = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
        letters += std::isalpha(static_cast<unsigned char>(c)) != 0 ? 1 : 0;
    }
    return letters >= 2;
}

// True when more than half of the text's characters, spaces aside, are Japanese.
bool mostly_japanese(std::string_view text) {
    int japanese = 0;
    int others = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[pos]);
        length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, text.size() - pos);
        const std::string_view character = text.substr(pos, length);
        if (contains_unspaced_cjk(character)) {
            ++japanese;
        } else if (character != " ") {
            ++others;
        }
        pos += length;
    }
    return japanese > others;
}

// In Japanese text, the combined model reads a Japanese word that it cannot make out well as
// Latin letters. Such words, read with low confidence, are read again with the Japanese model
// alone, and the more confident reading is kept.
void reread_latin_in_japanese(std::vector<Line>& lines, Pix* page, double scale, int thresholding,
                              const RecognizeOptions& options) {
    bool japanese = false;
    for (const auto& line : lines) {
        japanese = japanese || contains_unspaced_cjk(line.text);
    }
    if (!japanese) {
        return;
    }
    struct Reread {
        std::size_t line = 0, word = 0;
        std::string text;
        double confidence = 0.0;
    };
    std::vector<Reread> rereads;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t w = 0; w < lines[l].words.size(); ++w) {
            const WordBox& word = lines[l].words[w];
            if (word.confidence < options.reread_latin_below_confidence &&
                is_latin_word(word.text)) {
                rereads.push_back({l, w, {}, 0.0});
            }
        }
    }
    std::vector<std::function<void()>> tasks;
    // A few engines read the words, each a share of them in turn, so that a page with many
    // such words does not take an engine of its own per word.
    const std::size_t groups =
        std::min(rereads.size(), static_cast<std::size_t>(std::max(1, options.bands)));
    for (std::size_t group = 0; group < groups; ++group) {
        tasks.emplace_back([&, group] {
            (void)with_engine(
                "jpn", options.serial_engine, [&](tesseract::TessBaseAPI& api) -> Lines {
                    for (std::size_t i = group; i < rereads.size(); i += groups) {
                        Reread& reread = rereads[i];
                        const WordBox& word = lines[reread.line].words[reread.word];
                        const Line& line = lines[reread.line];
                        // The word with some of its line's height around it, on white: little
                        // to the sides, which would take in parts of the neighbouring
                        // characters, and a quarter of the line's height above and below.
                        constexpr l_int32 kMargin = 16;
                        const int pad = std::max(2, (line.bottom - line.top) / 4);
                        const int side = std::max(1, (line.bottom - line.top) / 12);
                        const int left = std::max(0, word.left - side);
                        const int top = std::max(0, std::min(word.top, line.top) - pad);
                        const int right = std::min(pixGetWidth(page), word.right + side);
                        const int bottom =
                            std::min(pixGetHeight(page), std::max(word.bottom, line.bottom) + pad);
                        if (right <= left || bottom <= top) {
                            continue;
                        }
                        BoxPtr box(boxCreate(left, top, right - left, bottom - top));
                        PixPtr clipped(box ? pixClipRectangle(page, box.get(), nullptr) : nullptr);
                        PixPtr framed(clipped ? pixAddBorder(clipped.get(), kMargin, 255)
                                              : nullptr);
                        if (framed == nullptr) {
                            return std::unexpected(kOutOfMemory);
                        }
                        constexpr int kSingleLine = 7;
                        set_picture(api, framed.get(), scale, kSingleLine, thresholding, options);
                        if (!recognize_set(api, framed.get(), scale, kSingleLine, thresholding,
                                           options)) {
                            return std::unexpected(kFail);
                        }
                        std::unique_ptr<char[]> text(api.GetUTF8Text());
                        std::string_view got = text != nullptr ? text.get() : "";
                        while (!got.empty() &&
                               std::isspace(static_cast<unsigned char>(got.back()))) {
                            got.remove_suffix(1);
                        }
                        reread.text = tidy_spaces(got);
                        reread.confidence = api.MeanTextConf();
                    }
                    return std::vector<Line>{};
                });
        });
    }
    task_threads().run_all(std::move(tasks));
    std::vector<bool> changed(lines.size());
    for (const auto& reread : rereads) {
        WordBox& word = lines[reread.line].words[reread.word];
        // Only a reading in Japanese replaces the word: a second Latin reading is no better.
        if (!reread.text.empty() && reread.text.find('\n') == std::string::npos &&
            mostly_japanese(reread.text) && reread.confidence > word.confidence) {
            word.text = reread.text;
            word.confidence = reread.confidence;
            changed[reread.line] = true;
        }
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (changed[l]) {
            lines[l].text = join_words(lines[l].words);
        }
    }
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
        std::vector<Line> lines = TRY(recognize_bands(prepared.pix.get(), prepared.scale, key,
                                                      options.thresholding, options));
        // A local threshold turns the texture of a photograph or a pattern behind text into
        // specks that the layout takes for text, and then little is read, and read with low
        // confidence. Such a picture is read again with one global threshold, and the reading
        // that has more confidently read characters is kept.
        if (options.thresholding != 0 && mean_confidence(lines) < options.reread_below_confidence) {
            // The engine may take the lines of such a picture for light on dark, so it is let
            // read a badly read line inverted too.
            RecognizeOptions again = options;
            again.retry_inverted = true;
            auto global = recognize_bands(prepared.pix.get(), prepared.scale, key, 0, again);
            if (global && confident_chars(*global, options.reread_below_confidence) >
                              confident_chars(lines, options.reread_below_confidence)) {
                lines = std::move(*global);
            }
        }
        if (options.reread_latin_below_confidence > 0.0 && key.find("jpn") != std::string::npos &&
            key != "jpn") {
            reread_latin_in_japanese(lines, prepared.pix.get(), prepared.scale,
                                     options.thresholding, options);
        }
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
