/*
 * Runs recognize_file against fake platform classes and checks the order in which the objects it
 * was given are destroyed. The factory hands out a file, which opens a stream; the decoder made
 * from it yields a bitmap, and the engine turns that into a result. The fakes write to one log,
 * and each case picks the step that ends in an error. The activation cache outlives a single call,
 * so it has to be cleared around each case.
 */
#include "fakes.h"

#include "ocr/activation_cache.h"
#include "ocr/recognize.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;
using fakes::Log;
using fakes::Named;

// Every object of the pipeline is a fake that notes when it is destroyed, and any step can be
// made to fail, so that the order of release is visible on each path.
enum class FailAt { Nothing, Open, Decoder, Bitmap, Recognize };

// The operation has already failed when it is returned, so no other thread is needed to end it.
template <class T> com_ptr<IAsyncOperation<T>> failed(HRESULT code) {
    auto op = make_object<AsyncOperation<T>>();
    op->fail(code, make_error_info(code));
    return op;
}

// Ends the step with an error, or with the object that `make` creates only then.
template <class T, class Make> HRESULT answer(bool fail, Make make, IAsyncOperation<T>** out) {
    *out = (fail ? failed<T>(E_FAIL) : fakes::completed<T>(make())).detach();
    // The call itself succeeds even when the step fails: the error is carried by the operation,
    // whose reference detach has handed to the caller.
    return S_OK;
}

// Only its lifetime matters: the fake decoder factory ignores the stream it is given, so the
// members can refuse every call.
class Stream final : public Implements<IRandomAccessStream>, Named {
public:
    explicit Stream(std::shared_ptr<Log> log) : Named(std::move(log), "stream") {}
    HRESULT get_Size(std::uint64_t*) noexcept override { return E_NOTIMPL; }
    HRESULT get_Position(std::uint64_t*) noexcept override { return E_NOTIMPL; }
    HRESULT Seek(std::uint64_t) noexcept override { return E_NOTIMPL; }
    HRESULT get_CanRead(bool*) noexcept override { return E_NOTIMPL; }
    HRESULT get_CanWrite(bool*) noexcept override { return E_NOTIMPL; }
    HRESULT Read(std::uint8_t*, std::uint32_t, std::uint32_t*) noexcept override {
        return E_NOTIMPL;
    }
};

class File final : public Implements<IStorageFile>, Named {
public:
    File(std::shared_ptr<Log> log, FailAt fail) : Named(log, "file"), fail_(fail) {}
    HRESULT OpenAsync(FileAccessMode, IAsyncOperation<IRandomAccessStream>** op) noexcept override {
        // The lambda may capture by reference because answer runs it, if at all, before returning.
        return answer<IRandomAccessStream>(
            fail_ == FailAt::Open,
            [&] { return com_ptr<IRandomAccessStream>(make_object<Stream>(log_)); }, op);
    }

private:
    FailAt fail_;
};

class Bitmap final : public Implements<ISoftwareBitmap>, Named {
public:
    explicit Bitmap(std::shared_ptr<Log> log) : Named(std::move(log), "bitmap") {}
    HRESULT get_BitmapPixelFormat(BitmapPixelFormat* f) noexcept override {
        *f = BitmapPixelFormat::Bgra8;
        return S_OK;
    }
    HRESULT get_PixelWidth(std::int32_t* w) noexcept override {
        *w = 1;
        return S_OK;
    }
    HRESULT get_PixelHeight(std::int32_t* h) noexcept override {
        *h = 1;
        return S_OK;
    }
};

// Both interfaces sit on one object, so querying the decoder for its frame adds no object and the
// log holds a single "decoder".
class Decoder final : public Implements<IBitmapDecoder, IBitmapFrameWithSoftwareBitmap>, Named {
public:
    Decoder(std::shared_ptr<Log> log, FailAt fail) : Named(log, "decoder"), fail_(fail) {}
    HRESULT get_PixelWidth(std::uint32_t*) noexcept override { return E_NOTIMPL; }
    HRESULT get_PixelHeight(std::uint32_t*) noexcept override { return E_NOTIMPL; }
    HRESULT GetSoftwareBitmapAsync(IAsyncOperation<ISoftwareBitmap>** op) noexcept override {
        return answer<ISoftwareBitmap>(
            fail_ == FailAt::Bitmap,
            [&] { return com_ptr<ISoftwareBitmap>(make_object<Bitmap>(log_)); }, op);
    }

private:
    FailAt fail_;
};

class Result final : public Implements<IOcrResult>, Named {
public:
    explicit Result(std::shared_ptr<Log> log) : Named(std::move(log), "result") {}
    HRESULT get_Text(HSTRING* text) noexcept override {
        return WindowsCreateString(u"text", 4, text);
    }
};

class Engine final : public Implements<IOcrEngine>, Named {
public:
    Engine(std::shared_ptr<Log> log, FailAt fail) : Named(log, "engine"), fail_(fail) {}
    HRESULT RecognizeAsync(ISoftwareBitmap*, IAsyncOperation<IOcrResult>** op) noexcept override {
        return answer<IOcrResult>(
            fail_ == FailAt::Recognize,
            [&] { return com_ptr<IOcrResult>(make_object<Result>(log_)); }, op);
    }

private:
    FailAt fail_;
};

// One factory object serves all three classes.
class Statics final : public Implements<IStorageFileStatics, IBitmapDecoderStatics,
                                        IOcrEngineStatics, IAgileObject> {
public:
    // The factory is not Named, so its own destruction, which depends on the cache, does not show
    // up in the log.
    Statics(std::shared_ptr<Log> log, FailAt fail) : log_(std::move(log)), fail_(fail) {}
    HRESULT GetFileFromPathAsync(HSTRING, IAsyncOperation<IStorageFile>** op) noexcept override {
        // Finding the file cannot be made to fail, so the shortest list a case can expect is the
        // file alone.
        return answer<IStorageFile>(
            false, [&] { return com_ptr<IStorageFile>(make_object<File>(log_, fail_)); }, op);
    }
    HRESULT CreateAsync(IRandomAccessStream*,
                        IAsyncOperation<IBitmapDecoder>** op) noexcept override {
        return answer<IBitmapDecoder>(
            fail_ == FailAt::Decoder,
            [&] { return com_ptr<IBitmapDecoder>(make_object<Decoder>(log_, fail_)); }, op);
    }
    // The engine comes back directly and not through an operation, and FailAt has no value for
    // this step; a failed recognition still has an engine to release.
    HRESULT TryCreateFromUserProfileLanguages(IOcrEngine** engine) noexcept override {
        *engine = make_object<Engine>(log_, fail_).detach();
        return S_OK;
    }

private:
    std::shared_ptr<Log> log_;
    FailAt fail_;
};

// The lists also fix the order of creation: the engine is missing when the bitmap fails, so it
// must be made only after the bitmap has been obtained.
TEST(ReleaseOrder, ObjectsAreReleasedInReverseOrderOnEveryPath) {
    const struct {
        const char* name;
        FailAt fail;
        std::vector<std::string> released;
    } cases[] = {
        {"success", FailAt::Nothing, {"result", "engine", "bitmap", "decoder", "stream", "file"}},
        {"recognition fails", FailAt::Recognize, {"engine", "bitmap", "decoder", "stream", "file"}},
        {"bitmap fails", FailAt::Bitmap, {"decoder", "stream", "file"}},
        {"decoder fails", FailAt::Decoder, {"stream", "file"}},
        {"open fails", FailAt::Open, {"file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A factory cached by the previous case would still carry that case's log and failure.
        scribolt::ocr::clear_activation_cache();
        auto log = std::make_shared<Log>();
        std::vector<ClassRegistration> classes;
        for (const char16_t* name :
             {u"Windows.Storage.StorageFile", u"Windows.Graphics.Imaging.BitmapDecoder",
              u"Windows.Media.Ocr.OcrEngine"}) {
            // The closure keeps its own copies of the log pointer and the failure, and each
            // activation builds a new factory from them.
            classes.push_back(register_class(name, [log, fail = c.fail](com_ptr<IUnknown>& out) {
                out = make_object<Statics>(log, fail).try_as<IUnknown>();
                return S_OK;
            }));
        }
        auto result = scribolt::ocr::recognize_file("/picture.png");
        EXPECT_EQ(result.has_value(), c.fail == FailAt::Nothing);
        EXPECT_EQ(log->released, c.released);
        // Clearing again before the registrations go out of scope keeps this case's factories from
        // reaching later tests.
        scribolt::ocr::clear_activation_cache();
    }
}

} // namespace
