#include "activation.h"
#include "hresult.h"
#include "ocr.h"
#include "tess/recognizer.h"

#include <malloc.h>

#include <string>
#include <vector>

namespace winrt {
namespace {

class OcrResult final : public Implements<IOcrResult, IAgileObject> {
public:
    explicit OcrResult(HString text) : text_(std::move(text)) {}

    HRESULT get_Text(HSTRING* text) noexcept override {
        RETURN_IF_NULL_POINTER(text);
        return WindowsDuplicateString(text_.get(), text);
    }

private:
    const HString text_;
};

class OcrEngine final : public Implements<IOcrEngine, IAgileObject> {
public:
    explicit OcrEngine(std::vector<std::string> languages) : languages_(std::move(languages)) {}

    HRESULT RecognizeAsync(ISoftwareBitmap* bitmap,
                           IAsyncOperation<IOcrResult>** operation) noexcept override {
        RETURN_IF_NULL_POINTER(operation);
        *operation = nullptr;
        auto pixels = com_ptr<ISoftwareBitmap>::copy(bitmap).try_as<IBitmapPixels>();
        if (!pixels) {
            return report_error(E_INVALIDARG);
        }
        // The work gets its own copy of the languages, made here: a copy that fails for want of
        // memory must end as E_OUTOFMEMORY, not escape this method.
        return catch_hresult([&] {
            using Outcome = AsyncOutcome<IOcrResult>;
            return start_operation<IOcrResult>(
                [pixels, languages = languages_]() -> Outcome {
                    auto text = tess::recognize(pixels->Pixels(), languages);
                    // A recognition frees its pictures and tables on many threads, which the
                    // allocator keeps in as many arenas; giving the free pages back after each
                    // one keeps the resident memory flat however many calls come.
                    malloc_trim(0);
                    if (!text) {
                        return Outcome::failure(text.error());
                    }
                    return Outcome::success(make_ocr_result(utf8_to_utf16(*text)));
                },
                operation);
        });
    }

private:
    const std::vector<std::string> languages_;
};

class OcrEngineFactory final
    : public Implements<IActivationFactory, IOcrEngineStatics, IAgileObject> {
public:
    HRESULT ActivateInstance(IUnknown** instance) noexcept override {
        if (instance) {
            *instance = nullptr;
        }
        return report_error(E_NOTIMPL);
    }

    HRESULT TryCreateFromUserProfileLanguages(IOcrEngine** engine) noexcept override {
        RETURN_IF_NULL_POINTER(engine);
        *engine = nullptr;
        return catch_hresult([&] {
            std::vector<std::string> languages = tess::user_profile_languages();
            if (!languages.empty()) {
                *engine = make_object<OcrEngine>(std::move(languages)).detach();
            }
            return S_OK;
        });
    }
};

} // namespace

com_ptr<IOcrResult> make_ocr_result(std::u16string_view text) {
    return make_object<OcrResult>(HString::from(text));
}

com_ptr<IUnknown> make_ocr_engine_factory() {
    auto f = make_object<OcrEngineFactory>();
    return com_ptr<IUnknown>::attach(static_cast<IActivationFactory*>(f.detach()));
}

} // namespace winrt
