#include "rereads.h"
#include "bands.h"
#include "engine_setup.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace winrt::tess {
namespace {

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

} // namespace

// A local threshold turns the texture of a photograph or a pattern behind text into specks that
// the layout takes for text, and then little is read, and read with low confidence. Such a
// picture is read again with one global threshold, and the reading that has more confidently
// read characters is kept.
void reread_with_global_threshold(std::vector<Line>& lines, Pix* page, double scale,
                                  const std::string& key, const RecognizeOptions& options) {
    if (options.thresholding != 0 && mean_confidence(lines) < options.reread_below_confidence) {
        // The engine may take the lines of such a picture for light on dark, so it is let
        // read a badly read line inverted too.
        RecognizeOptions again = options;
        again.retry_inverted = true;
        auto global = recognize_bands(page, scale, key, 0, again);
        if (global && confident_chars(*global, options.reread_below_confidence) >
                          confident_chars(lines, options.reread_below_confidence)) {
            lines = std::move(*global);
        }
    }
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

} // namespace winrt::tess
