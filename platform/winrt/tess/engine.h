#pragma once

// The recogniser's internals, for the benchmark and the tests: the choices made on the way
// from a picture to its text, and the pool of engines.

#include "../com.h"
#include "engine_pool.h"
#include "preprocess.h"
#include "recognizer.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace winrt::tess {

// The codes with which a recognition fails.
inline constexpr std::int32_t kInvalidArgument = E_INVALIDARG;
inline constexpr std::int32_t kOutOfMemory = E_OUTOFMEMORY;
inline constexpr std::int32_t kFail = E_FAIL;

// The largest width or height of a picture that is recognised.
inline constexpr std::uint32_t kMaxImageDimension = 10000;

struct RecognizeOptions {
    PreprocessOptions preprocess;
    // The engine's page segmentation mode: 3 is fully automatic layout analysis, 4 a single
    // column of text, 6 a single block.
    int page_segmentation = 3;
    // The engine's binarisation: 0 Otsu, 1 local adaptive, 2 Sauvola. Sauvola's local
    // threshold copes with uneven light, blur and noise, where one global threshold loses
    // whole lines.
    int thresholding = 2;
    // Sauvola's factor (lower keeps fainter strokes) and its window, in inches of the picture's
    // resolution.
    double sauvola_k = 0.2;
    double sauvola_window = 0.33;
    // Put lines in reading order: columns of running text whole, other lines in rows top to
    // bottom, the lines that share a row left to right on one line.
    bool order_by_position = true;
    // The most bands of whole lines that one picture is cut into and recognised in at the same
    // time, and the least height of a band in pixels of the prepared picture.
    int bands = 4;
    int min_band_height = 300;
    // A picture read with a local threshold at a lower mean confidence than this (0 to 100) is
    // read again with the global one, keeping the reading with more characters read at least
    // this confidently. Pictures that read well are far above it.
    double reread_below_confidence = 60.0;
    // In Japanese text read with Japanese and other languages, words of Latin letters read at
    // a lower confidence than this are read again with the Japanese model alone; 0 never.
    double reread_latin_below_confidence = 75.0;
    // Let the engine read a line again, inverted, when it read it badly. The picture is already
    // made dark on light as a whole; the second reading costs about an eighth of the time and
    // was not found to read better.
    bool retry_inverted = false;
    // Run the engine's internal parallel loops serially on the thread that recognises.
    bool serial_engine = true;
};

// The pool that `recognize` draws its engines from; keyed by the language set, as in
// "jpn+eng".
EnginePool<tesseract::TessBaseAPI>& engine_pool();

// The number of processors, which is the most engines lent at a time.
std::size_t processors();

std::expected<std::string, std::int32_t> recognize_with(const Image& image,
                                                        const std::vector<std::string>& languages,
                                                        const RecognizeOptions& options);

} // namespace winrt::tess
