#include "activation.h"
#include "ocr.h"

#include <string>
#include <vector>

namespace winrt {
namespace {

class OcrResult final : public Implements<IOcrResult, IAgileObject> {
public:
    explicit OcrResult(HString text) : text_(std::move(text)) {}

    HRESULT get_Text(HSTRING* text) noexcept override {
        if (!text) {
            return report_error(E_POINTER);
        }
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
        if (!operation) {
            return report_error(E_POINTER);
        }
        *operation = nullptr;
        auto pixels = com_ptr<ISoftwareBitmap>::copy(bitmap).try_as<IBitmapPixels>();
        if (!pixels) {
            return report_error(E_INVALIDARG);
        }
        using Outcome = AsyncOutcome<IOcrResult>;
        return start_operation<IOcrResult>(
            [pixels, languages = languages_]() -> Outcome {
                auto text = tess::recognize(pixels->Pixels(), languages);
                if (!text) {
                    return Outcome::failure(text.error());
                }
                return Outcome::success(make_ocr_result(utf8_to_utf16(*text)));
            },
            operation);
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
        if (!engine) {
            return report_error(E_POINTER);
        }
        *engine = nullptr;
        try {
            std::vector<std::string> languages = tess::user_profile_languages();
            if (!languages.empty()) {
                *engine = make_object<OcrEngine>(std::move(languages)).detach();
            }
            return S_OK;
        } catch (const std::bad_alloc&) {
            return report_error(E_OUTOFMEMORY);
        } catch (...) {
            return report_error(E_FAIL);
        }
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
