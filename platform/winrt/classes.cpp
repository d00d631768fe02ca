// The layer's own classes, by their activation names.
#include "activation.h"
#include "imaging.h"
#include "ocr.h"
#include "storage.h"

namespace winrt {

HRESULT make_builtin_factory(std::u16string_view class_id, com_ptr<IUnknown>& factory) {
    if (class_id == u"Windows.Storage.StorageFile") {
        factory = make_storage_file_factory();
    } else if (class_id == u"Windows.Graphics.Imaging.BitmapDecoder") {
        factory = make_bitmap_decoder_factory();
    } else if (class_id == u"Windows.Media.Ocr.OcrEngine") {
        factory = make_ocr_engine_factory();
    } else {
        return REGDB_E_CLASSNOTREG;
    }
    return S_OK;
}

} // namespace winrt
