// Classes that tests put in front of the layer's own: they count what is asked of them and
// answer with chosen outcomes.
#pragma once

#include "winrt/activation.h"
#include "winrt/async.h"
#include "winrt/imaging.h"
#include "winrt/ocr.h"
#include "winrt/storage.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

// What happened to the fake objects, shared by all of them in one test.
struct Log {
    std::atomic<int> activations{0};
    std::atomic<int> engines_created{0};
    std::atomic<int> factories_destroyed{0};
    std::mutex mutex;
    std::vector<std::string> released; // names of objects, in the order they were destroyed

    void destroyed(const std::string& name) {
        std::lock_guard lock(mutex);
        released.push_back(name);
    }
};

// An operation that has already ended with `result` (which may be null).
template <class T> winrt::com_ptr<winrt::IAsyncOperation<T>> completed(winrt::com_ptr<T> result) {
    auto op = winrt::make_object<winrt::AsyncOperation<T>>();
    op->complete(std::move(result));
    return op;
}

// Notes its destruction in the log under its name.
class Named {
public:
    Named(std::shared_ptr<Log> log, std::string name)
        : log_(std::move(log)), name_(std::move(name)) {}
    ~Named() {
        if (log_) {
            log_->destroyed(name_);
        }
    }
    Named(const Named&) = delete;
    Named& operator=(const Named&) = delete;

protected:
    std::shared_ptr<Log> log_;

private:
    std::string name_;
};

// The recognised text for a bitmap.
using TextFor = std::function<std::u16string(winrt::ISoftwareBitmap*)>;

struct EngineOptions {
    bool agile = true;
    bool null_engine = false;                     // TryCreateFromUserProfileLanguages answers null
    bool null_result = false;                     // RecognizeAsync completes with no result
    winrt::HRESULT recognize_error = winrt::S_OK; // RecognizeAsync's operation fails with this
    TextFor text = [](winrt::ISoftwareBitmap*) { return std::u16string(); };
};

class Engine final : public winrt::Implements<winrt::IOcrEngine>, Named {
public:
    Engine(std::shared_ptr<Log> log, const EngineOptions& options)
        : Named(std::move(log), "engine"), options_(options) {}

    winrt::HRESULT
    RecognizeAsync(winrt::ISoftwareBitmap* bitmap,
                   winrt::IAsyncOperation<winrt::IOcrResult>** operation) noexcept override {
        auto keep = winrt::com_ptr<winrt::ISoftwareBitmap>::copy(bitmap);
        auto options = options_;
        // Completes on one of the layer's threads, as the real engine does.
        return winrt::start_operation<winrt::IOcrResult>(
            [keep, options]() -> winrt::AsyncOutcome<winrt::IOcrResult> {
                if (winrt::FAILED(options.recognize_error)) {
                    return winrt::AsyncOutcome<winrt::IOcrResult>::failure(options.recognize_error);
                }
                if (options.null_result) {
                    return winrt::AsyncOutcome<winrt::IOcrResult>::success(nullptr);
                }
                return winrt::AsyncOutcome<winrt::IOcrResult>::success(
                    winrt::make_ocr_result(options.text(keep.get())));
            },
            operation);
    }

private:
    EngineOptions options_;
};

// The engine factory; with winrt::IAgileObject among `Extra` it may be cached.
template <typename... Extra>
class EngineStatics final : public winrt::Implements<winrt::IOcrEngineStatics, Extra...> {
public:
    EngineStatics(std::shared_ptr<Log> log, EngineOptions options)
        : log_(std::move(log)), options_(std::move(options)) {}
    ~EngineStatics() override { ++log_->factories_destroyed; }
    winrt::HRESULT TryCreateFromUserProfileLanguages(winrt::IOcrEngine** engine) noexcept override {
        ++log_->engines_created;
        *engine =
            options_.null_engine ? nullptr : winrt::make_object<Engine>(log_, options_).detach();
        return winrt::S_OK;
    }

private:
    std::shared_ptr<Log> log_;
    EngineOptions options_;
};

// Puts a fake OcrEngine class in place for as long as the returned registration lives.
inline winrt::ClassRegistration register_engine(std::shared_ptr<Log> log, EngineOptions options) {
    return winrt::register_class(
        u"Windows.Media.Ocr.OcrEngine", [log, options](winrt::com_ptr<winrt::IUnknown>& out) {
            ++log->activations;
            if (options.agile) {
                out = winrt::make_object<EngineStatics<winrt::IAgileObject>>(log, options)
                          .try_as<winrt::IUnknown>();
            } else {
                out = winrt::make_object<EngineStatics<>>(log, options).try_as<winrt::IUnknown>();
            }
            return winrt::S_OK;
        });
}

// A class whose activation answers success and no factory.
inline winrt::ClassRegistration register_null_class(std::u16string name) {
    return winrt::register_class(std::move(name), [](winrt::com_ptr<winrt::IUnknown>& out) {
        out.reset();
        return winrt::S_OK;
    });
}

// A 24-bit BMP file of `width` x `height` pixels, all white.
std::string bmp(std::uint32_t width, std::uint32_t height);

} // namespace fakes
