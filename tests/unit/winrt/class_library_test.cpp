// The recognition classes come from a class library that activation loads on first use: a
// program that links only the layer's core maps neither the recognition engine nor the picture
// library until it activates one of those classes. The test program lies elsewhere in the build
// than the libraries, so the library is found in the folder of the layer's own library.
#include "winrt/activation.h"
#include "winrt/apartment.h"
#include "winrt/imaging.h"
#include "winrt/library.h"
#include "winrt/ocr.h"
#include "winrt/storage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace winrt;

std::string own_mappings() {
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

bool mapped(const std::string& maps, std::string_view library) {
    return maps.find(library) != std::string::npos;
}

class ClassLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoIncrementMTAUsage(&cookie_), S_OK); }
    void TearDown() override { EXPECT_EQ(CoDecrementMTAUsage(cookie_), S_OK); }
    CO_MTA_USAGE_COOKIE cookie_ = nullptr;
};

TEST_F(ClassLibrary, EngineIsMappedOnlyOnceARecognitionClassIsActivated) {
    const std::string before = own_mappings();
    EXPECT_FALSE(mapped(before, "libscribolt-recognition.so"));
    EXPECT_FALSE(mapped(before, "libtesseract"));
    EXPECT_FALSE(mapped(before, "liblept"));

    // The layer's own file class needs nothing of the library.
    com_ptr<IStorageFileStatics> files;
    ASSERT_EQ(RoGetActivationFactory(HString::from(u"Windows.Storage.StorageFile").get(),
                                     IStorageFileStatics::iid, files.put_void()),
              S_OK);
    ASSERT_TRUE(files);
    EXPECT_FALSE(mapped(own_mappings(), "libtesseract"));

    com_ptr<IOcrEngineStatics> engines;
    ASSERT_EQ(RoGetActivationFactory(HString::from(u"Windows.Media.Ocr.OcrEngine").get(),
                                     IOcrEngineStatics::iid, engines.put_void()),
              S_OK);
    ASSERT_TRUE(engines);
    const std::string after = own_mappings();
    EXPECT_TRUE(mapped(after, "libscribolt-recognition.so"));
    EXPECT_TRUE(mapped(after, "libtesseract"));
    EXPECT_TRUE(mapped(after, "liblept"));

    // The second class comes from the library already loaded.
    com_ptr<IBitmapDecoderStatics> decoders;
    ASSERT_EQ(RoGetActivationFactory(HString::from(u"Windows.Graphics.Imaging.BitmapDecoder").get(),
                                     IBitmapDecoderStatics::iid, decoders.put_void()),
              S_OK);
    EXPECT_TRUE(decoders);
}

TEST_F(ClassLibrary, EntryRefusesClassesThatAreNotItsOwn) {
    HMODULE module =
        LoadLibraryExW(u"libscribolt-recognition.so", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<DllGetActivationFactoryFn>(
        GetProcAddress(module, "DllGetActivationFactory"));
    ASSERT_NE(entry, nullptr);

    auto* const sentinel = reinterpret_cast<IActivationFactory*>(0x5e);
    IActivationFactory* factory = sentinel;
    EXPECT_EQ(entry(HString::from(u"Windows.Storage.StorageFile").get(), &factory),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(entry(HString::from(u"Windows.Media.Ocr.OcrEngine").get(), nullptr), E_POINTER);

    factory = nullptr;
    ASSERT_EQ(entry(HString::from(u"Windows.Media.Ocr.OcrEngine").get(), &factory), S_OK);
    ASSERT_NE(factory, nullptr);
    factory->Release();
    FreeLibrary(module);
}

} // namespace
