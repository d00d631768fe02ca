#include "engine_setup.h"
#include "languages.h"

#include <tesseract/baseapi.h>

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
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

TaskThreads& task_threads() {
    // One thread per processor: the engine pool lends no more engines than that at a time, so
    // more threads would only wait. Never destroyed, for the same reason as the pool.
    static auto* threads = new TaskThreads(processors());
    return *threads;
}

SerialParallelRegions::SerialParallelRegions(bool serial)
    : serial_(serial), saved_(serial ? omp_get_max_active_levels() : 0) {
    if (serial_) {
        omp_set_max_active_levels(0);
    }
}

SerialParallelRegions::~SerialParallelRegions() {
    if (serial_) {
        omp_set_max_active_levels(saved_);
    }
}

} // namespace winrt::tess
