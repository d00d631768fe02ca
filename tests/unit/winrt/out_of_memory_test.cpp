// The classes' methods when memory runs out. This program replaces the global allocation
// functions, so that a test can make every allocation of its own thread fail from a chosen
// one on; each method must then answer E_OUTOFMEMORY and hand out nothing, never end the
// process by letting the exception meet its noexcept.
#include "temp_dir.h"
#include "test_objects.h"

#include "winrt/hstring.h"
#include "winrt/imaging.h"
#include "winrt/ocr.h"
#include "winrt/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// How many more allocations of this thread succeed; negative: all of them.
thread_local long allocations_left = -1;
thread_local bool allocation_refused = false;

} // namespace

// The replacements below pair malloc with free themselves; the compiler, seeing new paired with
// free once they are inlined, would warn about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (allocations_left == 0) {
        allocation_refused = true;
        throw std::bad_alloc();
    }
    if (allocations_left > 0) {
        --allocations_left;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace winrt;

// Runs `call` with the allocations of this thread failing from the n-th on, for n = 0, 1, ...
// until a run meets no failure. Every run that met one must answer E_OUTOFMEMORY with
// `handed_out` false; the last must succeed.
void fails_cleanly_at_every_allocation(const std::function<HRESULT()>& call,
                                       const std::function<bool()>& handed_out) {
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        allocation_refused = false;
        allocations_left = n;
        const HRESULT hr = call();
        allocations_left = -1;
        if (!allocation_refused) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_TRUE(handed_out());
            return;
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY);
        EXPECT_FALSE(handed_out());
        ASSERT_LT(n, 1000) << "the call never ran without a failure";
    }
}

class OutOfMemory : public testing::Test {
protected:
    void SetUp() override {
        // The first operation starts the layer's workers; that is not what is tested here.
        path_ = dir_.write("a.txt", "text");
        file_ = open_file(path_);
        ASSERT_TRUE(file_);
    }

    com_ptr<IStorageFile> open_file(const std::string& path) {
        auto statics = make_storage_file_factory().try_as<IStorageFileStatics>();
        com_ptr<IAsyncOperation<IStorageFile>> op;
        if (statics->GetFileFromPathAsync(HString::from(utf8_to_utf16(path)).get(), op.put()) !=
            S_OK) {
            return nullptr;
        }
        return test::await(op).result;
    }

    test::TempDir dir_;
    std::string path_;
    com_ptr<IStorageFile> file_;
};

TEST_F(OutOfMemory, GetFileFromPathAsync) {
    auto statics = make_storage_file_factory().try_as<IStorageFileStatics>();
    const HString path = HString::from(utf8_to_utf16(path_));
    com_ptr<IAsyncOperation<IStorageFile>> op;
    fails_cleanly_at_every_allocation(
        [&] { return statics->GetFileFromPathAsync(path.get(), op.put()); },
        [&] { return static_cast<bool>(op); });
    EXPECT_EQ(test::await(op).code, S_OK);
}

TEST_F(OutOfMemory, OpenAsyncCopiesThePathInsideTheMethod) {
    com_ptr<IAsyncOperation<IRandomAccessStream>> op;
    fails_cleanly_at_every_allocation(
        [&] { return file_->OpenAsync(FileAccessMode::Read, op.put()); },
        [&] { return static_cast<bool>(op); });
    EXPECT_EQ(test::await(op).code, S_OK);
}

TEST_F(OutOfMemory, RecognizeAsyncCopiesTheLanguagesInsideTheMethod) {
    // The engine is made with memory to spare: the recogniser's own library does not survive
    // failing allocations, and it is not what this test is about.
    auto statics = make_ocr_engine_factory().try_as<IOcrEngineStatics>();
    com_ptr<IOcrEngine> engine;
    ASSERT_EQ(statics->TryCreateFromUserProfileLanguages(engine.put()), S_OK);
    ASSERT_TRUE(engine) << "no recognition language is installed";

    Image image;
    image.width = image.height = 8;
    image.stride = 32;
    image.bgra.assign(8 * 32, 0xFF);
    auto bitmap = make_software_bitmap(std::move(image));
    com_ptr<IAsyncOperation<IOcrResult>> op;
    fails_cleanly_at_every_allocation(
        [&] { return engine->RecognizeAsync(bitmap.get(), op.put()); },
        [&] { return static_cast<bool>(op); });
    ASSERT_TRUE(op);
    test::await(op);
}

} // namespace
