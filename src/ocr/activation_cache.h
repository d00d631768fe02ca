// The process-wide activation factories of the pipeline's three classes, obtained on first use
// and kept when they may be used from any thread.
#pragma once

#include "platform_text.h"
#include "recognition_error.h"

#include "winrt/activation.h"
#include "winrt/apartment.h"

#include "base/result.h"

#include <atomic>
#include <string_view>
#include <type_traits>

namespace scribolt::ocr {

// Releases the cached factories, so that classes registered afterwards are activated anew. Only
// for tests, which swap classes between cases; callers must not be using a factory meanwhile.
void clear_activation_cache();

namespace detail {

// Asks each library named by a dotted prefix of `class_name` (longest first, "A.B.dll" then
// "A.dll") for the class's factory. The first library that answers is asked for `iid`; the
// library stays loaded, since the factory's code lives in it.
winrt::com_ptr<winrt::IUnknown> factory_from_library(std::u16string_view class_name,
                                                     const winrt::GUID& iid);

// RoGetActivationFactory with the apartment retry and the library fallback.
base::Result<winrt::com_ptr<winrt::IUnknown>, RecognitionError>
activation_factory(std::string_view class_name, const winrt::GUID& iid);

// The cache slot of one class. A slot owns the reference it holds; it is only ever filled by
// compare-and-swap against empty and is kept until the process ends.
std::atomic<winrt::IUnknown*>& slot_for(int which);

} // namespace detail

// Which of the three classes a slot belongs to.
enum class FactoryClass { StorageFile = 0, BitmapDecoder = 1, OcrEngine = 2 };

// Runs `call` on the factory of `which`, asked for `Statics`: the cached one, or a new one that
// is cached when it is agile, or else used for this one call and released.
template <class Statics, class Call>
auto with_factory(FactoryClass which, std::string_view class_name, Call&& call)
    -> decltype(call(static_cast<Statics*>(nullptr))) {
    std::atomic<winrt::IUnknown*>& slot = detail::slot_for(static_cast<int>(which));
    for (;;) {
        if (winrt::IUnknown* cached = slot.load(std::memory_order_acquire)) {
            return call(static_cast<Statics*>(cached));
        }
        winrt::com_ptr<winrt::IUnknown> factory =
            TRY(detail::activation_factory(class_name, Statics::iid));
        // The slot stores the Statics pointer itself, as an IUnknown* of the same address.
        if (factory.try_as<winrt::IAgileObject>()) {
            winrt::IUnknown* empty = nullptr;
            if (slot.compare_exchange_strong(empty, factory.get(), std::memory_order_acq_rel)) {
                factory.detach();
            }
            continue;
        }
        return call(static_cast<Statics*>(factory.get()));
    }
}

} // namespace scribolt::ocr
