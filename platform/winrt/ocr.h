// Text recognition: OcrEngine over the recogniser, in the languages of the user's locale, and
// OcrResult with the recognised text.
#pragma once

#include "async.h"
#include "com.h"
#include "hstring.h"
#include "imaging.h"

namespace winrt {

struct IOcrResult : IUnknown {
    static constexpr GUID iid{
        0x9BD235B2, 0x175B, 0x3D6A, {0x92, 0xE2, 0x38, 0x8C, 0x20, 0x6E, 0x2F, 0x63}};
    // The recognised lines joined by line feeds; the null handle when nothing was found.
    virtual HRESULT get_Text(HSTRING* text) noexcept = 0;
};

struct IOcrEngine : IUnknown {
    static constexpr GUID iid{
        0x5A14BC41, 0x5B76, 0x3140, {0xB6, 0x80, 0x88, 0x25, 0x56, 0x26, 0x83, 0xAC}};
    // Recognises the text of a bitmap decoded by the layer (E_INVALIDARG for any other). The
    // recogniser's refusal of the picture is the operation's error.
    virtual HRESULT RecognizeAsync(ISoftwareBitmap* bitmap,
                                   IAsyncOperation<IOcrResult>** operation) noexcept = 0;
};

struct IOcrEngineStatics : IUnknown {
    static constexpr GUID iid{
        0x5BFFA85A, 0x3384, 0x3540, {0x99, 0x40, 0x69, 0x91, 0x20, 0xD4, 0x28, 0xA8}};
    // An engine for the user's languages, or S_OK with null when none of them is installed.
    virtual HRESULT TryCreateFromUserProfileLanguages(IOcrEngine** engine) noexcept = 0;
};

// The factory of Windows.Media.Ocr.OcrEngine.
com_ptr<IUnknown> make_ocr_engine_factory();

// A result holding `text`; for tests and fake classes.
com_ptr<IOcrResult> make_ocr_result(std::u16string_view text);

} // namespace winrt
