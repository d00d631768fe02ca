#pragma once

// Where the engines and the threads of a recognition come from: the pool of engines (declared
// in engine.h for the tests and the benchmark), the long-lived task threads, and the one way a
// piece of a recognition borrows an engine. Kept apart from the recognition itself because these
// are process-wide objects with lifetimes of their own, set up once.

#include "../hresult.h"
#include "engine.h"
#include "lines.h"
#include "task_threads.h"

#include <tesseract/baseapi.h>

#include <string>
#include <utility>

namespace winrt::tess {

// The threads that the pieces of recognitions run on, one per processor.
TaskThreads& task_threads();

// Keeps the engine's own parallel loops on the calling thread while it lives. The bands, and
// concurrent calls, already keep the processors busy; the engine's short parallel loops on top
// of them only add threads that wait for each other.
class SerialParallelRegions {
public:
    explicit SerialParallelRegions(bool serial);
    SerialParallelRegions(const SerialParallelRegions&) = delete;
    SerialParallelRegions& operator=(const SerialParallelRegions&) = delete;
    ~SerialParallelRegions();

private:
    bool serial_;
    int saved_;
};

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

} // namespace winrt::tess
