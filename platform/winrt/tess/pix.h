#pragma once

// Ownership of Leptonica images.

#include <leptonica/allheaders.h>

#include <memory>

namespace winrt::tess {

struct PixDeleter {
    void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct BoxDeleter {
    void operator()(Box* box) const { boxDestroy(&box); }
};
using BoxPtr = std::unique_ptr<Box, BoxDeleter>;

} // namespace winrt::tess
