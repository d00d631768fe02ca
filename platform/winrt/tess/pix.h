#pragma once

// Ownership of Leptonica objects: one handle family for every kind the recogniser makes, so that
// no caller destroys an image, a box or a box list by hand. Leptonica's destroy functions take
// the address of the pointer and clear it; the deleter passes its own copy.

#include <leptonica/allheaders.h>

#include <memory>

namespace winrt::tess {

template <class T, void (*Destroy)(T**)> struct LeptonicaDeleter {
    void operator()(T* object) const { Destroy(&object); }
};

using PixPtr = std::unique_ptr<Pix, LeptonicaDeleter<Pix, pixDestroy>>;
using BoxPtr = std::unique_ptr<Box, LeptonicaDeleter<Box, boxDestroy>>;
using BoxaPtr = std::unique_ptr<Boxa, LeptonicaDeleter<Boxa, boxaDestroy>>;

} // namespace winrt::tess
