#include "ocr/activation_cache.h"

#include "winrt/imaging.h"
#include "winrt/storage.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;

// The test program's folder holds "Scribolt.dll" and no "Scribolt.Fallback.dll", so the search
// must go on to the shorter prefix.
TEST(LibraryFallback, UnregisteredClassIsFoundInTheLibraryOfAShorterPrefix) {
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    ASSERT_EQ(CoIncrementMTAUsage(&cookie), S_OK);
    auto factory = scribolt::ocr::detail::activation_factory("Scribolt.Fallback.Class",
                                                             IStorageFileStatics::iid);
    ASSERT_TRUE(factory) << scribolt::ocr::debug_form(factory.error());
    com_ptr<IAsyncOperation<IStorageFile>> op;
    auto* statics = static_cast<IStorageFileStatics*>(factory->get());
    EXPECT_EQ(statics->GetFileFromPathAsync(nullptr, op.put()), hresult(0x8000FA11));

    // The library cannot supply an interface it lacks; the activation error stands.
    auto missing = scribolt::ocr::detail::activation_factory("Scribolt.Fallback.Class",
                                                             IBitmapDecoderStatics::iid);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoDecrementMTAUsage(cookie), S_OK);
}

} // namespace
