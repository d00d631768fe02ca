// The entry of the recognition class library: the activation layer loads this library when one
// of its classes is first activated and asks this function for the class's factory.
#include "activation.h"
#include "imaging.h"
#include "ocr.h"

#include <string_view>

namespace winrt {
namespace {

HRESULT get_factory(HSTRING class_id, IActivationFactory** factory) noexcept {
    if (!factory) {
        return E_POINTER;
    }
    *factory = nullptr;
    const std::u16string_view name(WindowsGetStringRawBuffer(class_id, nullptr),
                                   WindowsGetStringLen(class_id));
    com_ptr<IUnknown> made;
    try {
        if (name == u"Windows.Graphics.Imaging.BitmapDecoder") {
            made = make_bitmap_decoder_factory();
        } else if (name == u"Windows.Media.Ocr.OcrEngine") {
            made = make_ocr_engine_factory();
        } else {
            return REGDB_E_CLASSNOTREG;
        }
    } catch (...) {
        // Making a factory only allocates; a failure to do so is the only way here.
        return E_OUTOFMEMORY;
    }
    return made->QueryInterface(IActivationFactory::iid, reinterpret_cast<void**>(factory));
}

} // namespace
} // namespace winrt

extern "C" __attribute__((visibility("default"))) winrt::HRESULT
DllGetActivationFactory(winrt::HSTRING class_id, winrt::IActivationFactory** factory) {
    return winrt::get_factory(class_id, factory);
}
