#include "recognize.h"

#include "activation_cache.h"
#include "platform_text.h"
#include "wait_async.h"

#include "winrt/imaging.h"
#include "winrt/ocr.h"
#include "winrt/storage.h"

namespace scribolt::ocr {
namespace {

using namespace winrt;

template <class T> using Result = std::expected<com_ptr<T>, RecognitionError>;

// Waits for an operation that a platform call has just started (or failed to start).
template <class T> Result<T> finish(HRESULT hr, const com_ptr<IAsyncOperation<T>>& operation) {
    if (FAILED(hr)) {
        return std::unexpected(RecognitionError::from_hresult(hr));
    }
    if (!operation) {
        return std::unexpected(RecognitionError::empty());
    }
    return wait_async_operation(operation.get());
}

#define SCRIBOLT_TRY_ASSIGN(target, expression)                                                    \
    do {                                                                                           \
        auto scribolt_result_ = (expression);                                                      \
        if (!scribolt_result_) {                                                                   \
            return std::unexpected(std::move(scribolt_result_.error()));                           \
        }                                                                                          \
        target = std::move(*scribolt_result_);                                                     \
    } while (false)

} // namespace

std::expected<std::string, RecognitionError> recognize_file(std::string_view path) {
    // Declared in the order obtained, so that leaving early releases them in reverse.
    com_ptr<IStorageFile> file;
    com_ptr<IRandomAccessStream> stream;
    com_ptr<IBitmapDecoder> decoder;
    com_ptr<ISoftwareBitmap> bitmap;
    com_ptr<IOcrEngine> engine;
    com_ptr<IOcrResult> result;

    {
        HString path_string;
        SCRIBOLT_TRY_ASSIGN(path_string, to_platform_string(path));
        SCRIBOLT_TRY_ASSIGN(file, with_factory<IStorageFileStatics>(
                                      FactoryClass::StorageFile, "Windows.Storage.StorageFile",
                                      [&](IStorageFileStatics* statics) {
                                          com_ptr<IAsyncOperation<IStorageFile>> operation;
                                          const HRESULT hr = statics->GetFileFromPathAsync(
                                              path_string.get(), operation.put());
                                          // The operation is released here, before the path string.
                                          return finish(hr, operation);
                                      }));
    }
    {
        com_ptr<IAsyncOperation<IRandomAccessStream>> operation;
        const HRESULT hr = file->OpenAsync(FileAccessMode::Read, operation.put());
        SCRIBOLT_TRY_ASSIGN(stream, finish(hr, operation));
    }
    SCRIBOLT_TRY_ASSIGN(
        decoder, with_factory<IBitmapDecoderStatics>(
                     FactoryClass::BitmapDecoder, "Windows.Graphics.Imaging.BitmapDecoder",
                     [&](IBitmapDecoderStatics* statics) {
                         com_ptr<IAsyncOperation<IBitmapDecoder>> operation;
                         const HRESULT hr = statics->CreateAsync(stream.get(), operation.put());
                         return finish(hr, operation);
                     }));
    {
        com_ptr<IBitmapFrameWithSoftwareBitmap> frame;
        HRESULT hr = decoder->QueryInterface(IBitmapFrameWithSoftwareBitmap::iid, frame.put_void());
        if (FAILED(hr)) {
            return std::unexpected(RecognitionError::from_hresult(hr));
        }
        if (!frame) {
            return std::unexpected(RecognitionError::empty());
        }
        com_ptr<IAsyncOperation<ISoftwareBitmap>> operation;
        hr = frame->GetSoftwareBitmapAsync(operation.put());
        SCRIBOLT_TRY_ASSIGN(bitmap, finish(hr, operation));
    }
    SCRIBOLT_TRY_ASSIGN(
        engine, with_factory<IOcrEngineStatics>(
                    FactoryClass::OcrEngine, "Windows.Media.Ocr.OcrEngine",
                    [](IOcrEngineStatics* statics) -> Result<IOcrEngine> {
                        com_ptr<IOcrEngine> made;
                        const HRESULT hr = statics->TryCreateFromUserProfileLanguages(made.put());
                        if (FAILED(hr)) {
                            return std::unexpected(RecognitionError::from_hresult(hr));
                        }
                        // No language of the user's profile can be recognised.
                        if (!made) {
                            return std::unexpected(RecognitionError::empty());
                        }
                        return made;
                    }));
    {
        com_ptr<IAsyncOperation<IOcrResult>> operation;
        const HRESULT hr = engine->RecognizeAsync(bitmap.get(), operation.put());
        SCRIBOLT_TRY_ASSIGN(result, finish(hr, operation));
    }
    std::string text;
    {
        HString units;
        const HRESULT hr = result->get_Text(units.put());
        if (FAILED(hr)) {
            return std::unexpected(RecognitionError::from_hresult(hr));
        }
        text = from_platform_string(units.get());
    }
    result.reset();
    engine.reset();
    bitmap.reset();
    decoder.reset();
    stream.reset();
    file.reset();
    return text;
}

} // namespace scribolt::ocr

#undef SCRIBOLT_TRY_ASSIGN
