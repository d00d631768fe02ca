#include "activation_cache.h"

#include "winrt/library.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace scribolt::ocr {
namespace detail {

using namespace winrt;

// Libraries that handed out a factory stay loaded until the process ends: their code runs
// whenever the factory or anything it made is used. A library loaded again (a factory that is
// not cached is asked for on every call) gives back the extra reference, so each is held once.
void keep_loaded(HMODULE module) {
    static std::mutex mutex;
    // Each load gives a handle of its own; one library is told by the address of its entry.
    static auto* kept = new std::vector<std::pair<void*, HMODULE>>();
    void* entry = GetProcAddress(module, "DllGetActivationFactory");
    std::lock_guard lock(mutex);
    if (std::ranges::find(*kept, entry, &std::pair<void*, HMODULE>::first) != kept->end()) {
        FreeLibrary(module);
        return;
    }
    kept->emplace_back(entry, module);
}

std::atomic<IUnknown*>& slot_for(int which) {
    static std::atomic<IUnknown*> slots[3];
    return slots[which];
}

com_ptr<IUnknown> factory_from_library(std::u16string_view class_name, const GUID& iid) {
    HString name = HString::from(class_name);
    for (std::size_t end = class_name.rfind(u'.'); end != std::u16string_view::npos && end > 0;
         end = class_name.rfind(u'.', end - 1)) {
        const std::u16string library = std::u16string(class_name.substr(0, end)) + u".dll";
        HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        if (!module) {
            continue;
        }
        auto entry = reinterpret_cast<DllGetActivationFactoryFn>(
            GetProcAddress(module, "DllGetActivationFactory"));
        com_ptr<IActivationFactory> factory;
        if (!entry || FAILED(entry(name.get(), factory.put())) || !factory) {
            factory.reset();
            FreeLibrary(module);
            continue;
        }
        com_ptr<IUnknown> statics;
        if (FAILED(factory->QueryInterface(iid, statics.put_void()))) {
            statics.reset();
        }
        keep_loaded(module);
        return statics;
    }
    return nullptr;
}

base::Result<com_ptr<IUnknown>, RecognitionError> activation_factory(std::string_view class_name,
                                                                     const GUID& iid) {
    const HString name = TRY(to_platform_string(class_name));
    com_ptr<IUnknown> factory;
    HRESULT hr = RoGetActivationFactory(name.get(), iid, factory.put_void());
    if (hr == CO_E_NOTINITIALIZED) {
        // This thread belongs to no apartment and none is alive yet: keep the process's
        // multi-threaded apartment alive from now on (the token is never released) and retry.
        (void)RecognitionError::from_hresult(hr);
        CO_MTA_USAGE_COOKIE cookie = nullptr;
        // Without the apartment the retry would fail the same way, so the first error stands.
        if (SUCCEEDED(CoIncrementMTAUsage(&cookie))) {
            hr = RoGetActivationFactory(name.get(), iid, factory.put_void());
        }
    }
    if (SUCCEEDED(hr) && factory) {
        return factory;
    }
    // The error of the activation call stands unless a library supplies the class.
    RecognitionError error =
        FAILED(hr) ? RecognitionError::from_hresult(hr) : RecognitionError::empty();
    if (auto from_library = factory_from_library(name.view(), iid)) {
        return from_library;
    }
    return std::unexpected(std::move(error));
}

} // namespace detail

void clear_activation_cache() {
    for (int i = 0; i < 3; ++i) {
        if (winrt::IUnknown* f = detail::slot_for(i).exchange(nullptr)) {
            f->Release();
        }
    }
}

} // namespace scribolt::ocr
