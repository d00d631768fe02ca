// The layer's own classes, by their activation names.
#include "activation.h"
#include "event.h"
#include "library.h"
#include "storage.h"

#include <mutex>

namespace winrt {
namespace {

// The classes over the recognition engine (BitmapDecoder with its bitmaps, OcrEngine with its
// results) live in a class library of their own, which brings the engine and the picture
// library with it. It is loaded on the first activation of one of its classes, so that a process
// that never reads a picture never maps the engine. It is installed beside this layer's own
// library, one of the folders that library loading searches.
constexpr char16_t recognition_library[] = u"libscribolt-recognition.so";

// The recognition library's entry, loaded once and kept until the process ends: the factories
// and every object they make run its code. A failed load is tried again on the next activation.
HRESULT recognition_entry(DllGetActivationFactoryFn& entry) {
    struct Loaded {
        HMODULE module = nullptr;
        DllGetActivationFactoryFn entry = nullptr;
    };
    static std::mutex mutex;
    static Loaded loaded;
    std::lock_guard lock(mutex);
    if (!loaded.module) {
        HMODULE module =
            LoadLibraryExW(recognition_library, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!module) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
        auto* found = reinterpret_cast<DllGetActivationFactoryFn>(
            GetProcAddress(module, "DllGetActivationFactory"));
        if (!found) {
            const std::uint32_t error = GetLastError();
            FreeLibrary(module);
            return HRESULT_FROM_WIN32(error);
        }
        loaded = {module, found};
    }
    entry = loaded.entry;
    return S_OK;
}

HRESULT make_library_factory(std::u16string_view class_id, com_ptr<IUnknown>& factory) {
    DllGetActivationFactoryFn entry = nullptr;
    if (HRESULT hr = recognition_entry(entry); FAILED(hr)) {
        return hr;
    }
    HString name = HString::from(class_id);
    com_ptr<IActivationFactory> made;
    if (HRESULT hr = entry(name.get(), made.put()); FAILED(hr)) {
        return hr;
    }
    factory = std::move(made);
    return S_OK;
}

} // namespace

HRESULT make_builtin_factory(std::u16string_view class_id, com_ptr<IUnknown>& factory) {
    if (class_id == u"Windows.Storage.StorageFile") {
        factory = make_storage_file_factory();
        return S_OK;
    }
    if (class_id == u"Windows.Graphics.Imaging.BitmapDecoder" ||
        class_id == u"Windows.Media.Ocr.OcrEngine") {
        return make_library_factory(class_id, factory);
    }
    return REGDB_E_CLASSNOTREG;
}

} // namespace winrt
