/*
 * Follows an activation factory from the moment recognize_file asks for it until it is released. A
 * fake StorageFile class hands out factories that answer with a null file, and two counters record
 * activations and destroyed factories. An agile factory must survive from call to call, while one
 * that is not agile must be obtained and released anew. The later tests cover activation that
 * yields no factory and the look-up in class libraries.
 */
#include "fakes.h"

#include "ocr/activation_cache.h"
#include "ocr/recognize.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;
using scribolt::ocr::clear_activation_cache;
using scribolt::ocr::recognize_file;

// Answers every path with no file, so the pipeline stops right after the factory call. With
// IAgileObject among `Extra` the factory may be cached.
template <typename... Extra>
class NullFileStaticsOf final : public Implements<IStorageFileStatics, Extra...> {
public:
    // The counter is borrowed, not owned, so it must outlive the factory, including one that sits
    // in the cache.
    explicit NullFileStaticsOf(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~NullFileStaticsOf() override { ++*destroyed_; }
    HRESULT GetFileFromPathAsync(HSTRING, IAsyncOperation<IStorageFile>** op) noexcept override {
        *op = fakes::completed<IStorageFile>(nullptr).detach();
        return S_OK;
    }

private:
    std::atomic<int>* destroyed_;
};

template <bool Agile>
using NullFileStatics =
    std::conditional_t<Agile, NullFileStaticsOf<IAgileObject>, NullFileStaticsOf<>>;

class ActivationCache : public ::testing::Test {
protected:
    void SetUp() override { clear_activation_cache(); }
    // A cached factory still points at this fixture's counter. Clearing here destroys it while the
    // counter exists; later, its destructor would write to a dead object.
    void TearDown() override { clear_activation_cache(); }

    template <bool Agile> ClassRegistration register_file_class() {
        // The callback captures the fixture, so a test keeps the returned registration in a local,
        // which ends before the fixture does.
        return register_class(u"Windows.Storage.StorageFile", [this](com_ptr<IUnknown>& out) {
            ++activations;
            out = make_object<NullFileStatics<Agile>>(&destroyed).template try_as<IUnknown>();
            return S_OK;
        });
    }

    std::atomic<int> activations{0};
    std::atomic<int> destroyed{0};
};

TEST_F(ActivationCache, AgileFactoryIsObtainedOnceAndKept) {
    auto registration = register_file_class<true>();
    for (int i = 0; i < 3; ++i) {
        auto result = recognize_file("/any/path.png");
        ASSERT_FALSE(result);
        // A null file is an error with code 0, not a failing HRESULT.
        EXPECT_EQ(result.error().code(), 0);
    }
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(destroyed, 0) << "the slot keeps its reference";
    clear_activation_cache();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ActivationCache, FactoryThatIsNotAgileIsUsedOnceAndReleased) {
    auto registration = register_file_class<false>();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(recognize_file("/any/path.png"));
        // One factory is made and destroyed per round, so the count reads 1, 2, 3.
        EXPECT_EQ(destroyed, i + 1) << "released right after its one call";
    }
    EXPECT_EQ(activations, 3);
}

TEST_F(ActivationCache, ActivationFailuresEndThePipeline) {
    const struct {
        const char* name;
        HRESULT answer; // what the class answers; S_OK means success with no factory
        std::string form;
    } cases[] = {
        {"no factory", S_OK,
         "Error { code: HRESULT(0x00000000), message: \"The operation completed successfully.\" }"},
        {"refused", E_ACCESSDENIED,
         "Error { code: HRESULT(0x80070005), message: \"Access is denied.\" }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_activation_cache();
        // Declared inside the loop, the registration ends with its round, before the next case
        // registers the same name and while the captured case is still valid.
        auto registration =
            register_class(u"Windows.Storage.StorageFile", [&c](com_ptr<IUnknown>& out) {
                // Both cases leave the factory null, so the returned code alone decides between
                // the empty error and the refusal.
                out.reset();
                return c.answer;
            });
        auto result = recognize_file("/any/path.png");
        ASSERT_FALSE(result);
        EXPECT_EQ(scribolt::ocr::debug_form(result.error()), c.form);
    }
}

TEST_F(ActivationCache, LibraryFallbackTriesEveryDottedPrefixAndFindsNone) {
    // No such libraries exist here; the fallback must come back empty-handed without failing.
    EXPECT_FALSE(scribolt::ocr::detail::factory_from_library(u"Windows.Storage.StorageFile",
                                                             IStorageFileStatics::iid));
    // A name without a dot has no prefix to try, and in the next one the text before the dot is
    // empty.
    EXPECT_FALSE(scribolt::ocr::detail::factory_from_library(u"NoDots", IUnknown::iid));
    EXPECT_FALSE(scribolt::ocr::detail::factory_from_library(u".Leading", IUnknown::iid));
}

} // namespace
