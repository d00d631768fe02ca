/*
 * Checks how class factories are looked up by runtime class name: for the layer's own classes, for
 * classes a test registers for a while, and from threads outside any apartment. Tests built on the
 * fixture hold a multi-threaded apartment usage while they run, so lookups on the test's thread
 * succeed. The apartment test stays off the fixture because it needs to see the lookup fail
 * without that usage, both before taking one and after giving it back.
 */
#include "test_objects.h"

#include "winrt/activation.h"
#include "winrt/apartment.h"
#include "winrt/imaging.h"
#include "winrt/ocr.h"
#include "winrt/storage.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace winrt;

// Implements IThing next to the factory interface, so a lookup can ask for IThing directly and
// read from its value which registration answered.
class FakeFactory final : public Implements<IActivationFactory, test::IThing> {
public:
    explicit FakeFactory(int v) : v_(v) {}
    HRESULT ActivateInstance(IUnknown**) noexcept override { return E_NOTIMPL; }
    int value() noexcept override { return v_; }

private:
    int v_;
};

// Activates on a fresh thread, which belongs to no apartment.
HRESULT activate_on_new_thread(std::u16string_view name, const GUID& iid) {
    HRESULT hr = E_FAIL;
    // Joining before the return keeps the captured references valid while the thread runs, and hr
    // is read after the thread has written it.
    std::thread([&] {
        com_ptr<IUnknown> f;
        hr = RoGetActivationFactory(HString::from(name).get(), iid, f.put_void());
    }).join();
    return hr;
}

class Activation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoIncrementMTAUsage(&cookie_), S_OK); }
    void TearDown() override { EXPECT_EQ(CoDecrementMTAUsage(cookie_), S_OK); }
    CO_MTA_USAGE_COOKIE cookie_ = nullptr;
};

TEST_F(Activation, LayerClassesAnswerForTheirStaticsInterfaces) {
    const struct {
        std::u16string_view name;
        GUID iid;
    } cases[] = {
        {u"Windows.Storage.StorageFile", IStorageFileStatics::iid},
        {u"Windows.Graphics.Imaging.BitmapDecoder", IBitmapDecoderStatics::iid},
        {u"Windows.Media.Ocr.OcrEngine", IOcrEngineStatics::iid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        com_ptr<IUnknown> f;
        EXPECT_EQ(RoGetActivationFactory(HString::from(c.name).get(), c.iid, f.put_void()), S_OK);
        EXPECT_TRUE(f);
        EXPECT_TRUE(f.try_as<IAgileObject>());
        com_ptr<IUnknown> wrong;
        EXPECT_EQ(RoGetActivationFactory(HString::from(c.name).get(), test::IThing::iid,
                                         wrong.put_void()),
                  E_NOINTERFACE);
        EXPECT_FALSE(wrong);
    }
    com_ptr<IUnknown> none;
    EXPECT_EQ(RoGetActivationFactory(HString::from(u"Windows.Storage.Nothing").get(), IUnknown::iid,
                                     none.put_void()),
              REGDB_E_CLASSNOTREG);
    // The name is null too, so this also fixes which complaint wins: the missing out pointer.
    EXPECT_EQ(RoGetActivationFactory(nullptr, IUnknown::iid, nullptr), E_POINTER);
}

TEST_F(Activation, RegisteredClassesHideEarlierOnesUntilDropped) {
    const std::u16string name = u"Test.Thing";
    // Folds a lookup into one number: 0 when no class has the name, the factory's value when there
    // is one, and -1 for success with a null factory or for another error.
    auto value_now = [&]() -> int {
        com_ptr<test::IThing> f;
        const HRESULT hr =
            RoGetActivationFactory(HString::from(name).get(), test::IThing::iid, f.put_void());
        return hr == REGDB_E_CLASSNOTREG ? 0 : f ? f->value() : -1;
    };
    auto maker = [](int v) {
        return [v](com_ptr<IUnknown>& out) {
            out = make_object<FakeFactory>(v).try_as<IUnknown>();
            return S_OK;
        };
    };
    EXPECT_EQ(value_now(), 0);
    {
        ClassRegistration first = register_class(name, maker(1));
        EXPECT_EQ(value_now(), 1);
        {
            ClassRegistration second = register_class(name, maker(2));
            EXPECT_EQ(value_now(), 2);
        }
        EXPECT_EQ(value_now(), 1);
        // Declared after first, so this registration is the newest and answers although first is
        // still alive. Both drop at the end of the block, which brings the lookup back to 0.
        ClassRegistration null_answer = register_class(name, [](com_ptr<IUnknown>& out) {
            out.reset();
            return S_OK;
        });
        EXPECT_EQ(value_now(), -1) << "a class may answer with no factory and success";
    }
    EXPECT_EQ(value_now(), 0);
}

TEST(Apartment, ThreadsOutsideAnyApartmentNeedTheProcessUsage) {
    const GUID iid = IStorageFileStatics::iid;
    EXPECT_EQ(activate_on_new_thread(u"Windows.Storage.StorageFile", iid), CO_E_NOTINITIALIZED);
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    ASSERT_EQ(CoIncrementMTAUsage(&cookie), S_OK);
    EXPECT_EQ(activate_on_new_thread(u"Windows.Storage.StorageFile", iid), S_OK);
    ASSERT_EQ(CoDecrementMTAUsage(cookie), S_OK);
    EXPECT_EQ(activate_on_new_thread(u"Windows.Storage.StorageFile", iid), CO_E_NOTINITIALIZED);

    // The layer's own threads are members of the multi-threaded apartment.
    HRESULT on_worker = E_FAIL;
    // The process usage has been given back by now, so the lookup inside the work depends on the
    // worker thread's own membership.
    com_ptr<IAsyncOperation<test::IThing>> op;
    ASSERT_EQ(start_operation<test::IThing>(
                  [&] {
                      com_ptr<IUnknown> f;
                      on_worker = RoGetActivationFactory(
                          HString::from(u"Windows.Storage.StorageFile").get(), iid, f.put_void());
                      return AsyncOutcome<test::IThing>::success(nullptr);
                  },
                  op.put()),
              S_OK);
    test::await(op);
    EXPECT_EQ(on_worker, S_OK);
}

} // namespace
