// A class library for the activation fallback: its entry point hands out a factory that
// answers for the StorageFile statics. It uses only header code of the runtime layer.
#include "winrt/activation.h"
#include "winrt/storage.h"

namespace {

class LibraryFactory final
    : public winrt::Implements<winrt::IActivationFactory, winrt::IStorageFileStatics> {
public:
    winrt::HRESULT ActivateInstance(winrt::IUnknown** instance) noexcept override {
        *instance = nullptr;
        return winrt::E_NOTIMPL;
    }
    // Tells the test that this object came from the library.
    winrt::HRESULT GetFileFromPathAsync(
        winrt::HSTRING, winrt::IAsyncOperation<winrt::IStorageFile>** operation) noexcept override {
        *operation = nullptr;
        return winrt::hresult(0x8000FA11);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) winrt::HRESULT
DllGetActivationFactory(winrt::HSTRING, winrt::IActivationFactory** factory) {
    *factory = winrt::make_object<LibraryFactory>().detach();
    return winrt::S_OK;
}
