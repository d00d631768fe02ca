/*
 * Turns an image path into text through a chain of platform objects: the path gives a file, the
 * file a read stream, the stream a decoder, the decoder a bitmap, and an engine reads the bitmap
 * into a result that holds the text. Each asynchronous step starts an operation and passes it with
 * its HRESULT to finish, which blocks the calling thread until the operation ends. The steps
 * therefore run strictly one after another, and each may rely on the object before it being
 * present.
 */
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

template <class T> using Made = base::Result<com_ptr<T>, RecognitionError>;

// Waits for an operation that a platform call has just started (or failed to start).
template <class T> Made<T> finish(HRESULT hr, const com_ptr<IAsyncOperation<T>>& operation) {
    // Comes before any other use of the operation: from_hresult reads the thread's error
    // information, which a further platform call could replace.
    if (FAILED(hr)) {
        return std::unexpected(RecognitionError::from_hresult(hr));
    }
    // wait_async_operation calls through its pointer at once, so a start that succeeded without
    // giving an operation has to end here.
    if (!operation) {
        return std::unexpected(RecognitionError::empty());
    }
    // The pointer is only lent; the caller's com_ptr keeps the operation alive during the wait.
    return wait_async_operation(operation.get());
}

} // namespace

base::Result<std::string, RecognitionError> recognize_file(std::string_view path) {
    // Declared in the order obtained, so that leaving early releases them in reverse.
    com_ptr<IStorageFile> file;
    com_ptr<IRandomAccessStream> stream;
    com_ptr<IBitmapDecoder> decoder;
    com_ptr<ISoftwareBitmap> bitmap;
    com_ptr<IOcrEngine> engine;
    com_ptr<IOcrResult> result;

    {
        // Declared outside the lambda so that the string outlives the operation started with it;
        // the block then frees it once the file is there.
        const HString path_string = TRY(to_platform_string(path));
        file = TRY(with_factory<IStorageFileStatics>(
            FactoryClass::StorageFile, "Windows.Storage.StorageFile",
            [&](IStorageFileStatics* statics) {
                com_ptr<IAsyncOperation<IStorageFile>> operation;
                const HRESULT hr =
                    statics->GetFileFromPathAsync(path_string.get(), operation.put());
                // The operation is released here, before the path string.
                return finish(hr, operation);
            }));
    }
    {
        com_ptr<IAsyncOperation<IRandomAccessStream>> operation;
        const HRESULT hr = file->OpenAsync(FileAccessMode::Read, operation.put());
        stream = TRY(finish(hr, operation));
    }
    decoder = TRY(with_factory<IBitmapDecoderStatics>(
        FactoryClass::BitmapDecoder, "Windows.Graphics.Imaging.BitmapDecoder",
        [&](IBitmapDecoderStatics* statics) {
            com_ptr<IAsyncOperation<IBitmapDecoder>> operation;
            const HRESULT hr = statics->CreateAsync(stream.get(), operation.put());
            return finish(hr, operation);
        }));
    {
        com_ptr<IBitmapFrameWithSoftwareBitmap> frame;
        // The bitmap is not asked of the decoder's own interface but of a second interface on the
        // same object.
        HRESULT hr = decoder->QueryInterface(IBitmapFrameWithSoftwareBitmap::iid, frame.put_void());
        if (FAILED(hr)) {
            return std::unexpected(RecognitionError::from_hresult(hr));
        }
        if (!frame) {
            return std::unexpected(RecognitionError::empty());
        }
        com_ptr<IAsyncOperation<ISoftwareBitmap>> operation;
        hr = frame->GetSoftwareBitmapAsync(operation.put());
        bitmap = TRY(finish(hr, operation));
    }
    // Creation is synchronous, so finish has no part here. The return type is spelled out because
    // the branches return std::unexpected and a com_ptr, from which no single type could be
    // deduced.
    engine = TRY(with_factory<IOcrEngineStatics>(
        FactoryClass::OcrEngine, "Windows.Media.Ocr.OcrEngine",
        [](IOcrEngineStatics* statics) -> Made<IOcrEngine> {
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
        result = TRY(finish(hr, operation));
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
    // Success releases in the same reverse order that the destructors follow on an early return.
    // The text is a std::string of its own and needs none of these objects.
    result.reset();
    engine.reset();
    bitmap.reset();
    decoder.reset();
    stream.reset();
    file.reset();
    return text;
}

} // namespace scribolt::ocr
