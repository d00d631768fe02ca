/*
 * Checks how wait_async_operation turns an asynchronous operation into a result or an error.
 * Operations are completed, failed or cancelled by hand, in one test from a second thread. The
 * tests also pin the path of the wait: it needs the operation's status, sets a handler only if the
 * operation has not ended, and reports a refusal at either step as an error without blocking.
 */
#include "fakes.h"

#include "ocr/wait_async.h"

#include "winrt/apartment.h"
#include "winrt/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace winrt;
using scribolt::ocr::wait_async_operation;

using Operation = AsyncOperation<IOcrResult>;

// The units are copied because the view belongs to the HString, which is destroyed on return.
std::u16string text_of(const com_ptr<IOcrResult>& result) {
    HString text;
    result->get_Text(text.put());
    return std::u16string(text.view());
}

TEST(WaitAsync, WaitsForAnOperationThatEndsOnAnotherThread) {
    auto op = make_object<Operation>();
    // The thread captures the pointer by value and so holds its own reference. The pause gives the
    // wait time to begin first, but the expected result is the same if it does not.
    std::thread finisher([op] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        op->complete(make_ocr_result(u"later"));
    });
    auto result = wait_async_operation<IOcrResult>(op.get());
    // Joined before the assertions: ASSERT_TRUE returns from the test on failure, and destroying a
    // thread that is still joinable ends the program.
    finisher.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(text_of(*result), u"later");
}

TEST(WaitAsync, EndedOperationsAreNotWaitedFor) {
    auto done = make_object<Operation>();
    done->complete(make_ocr_result(u"now"));
    auto result = wait_async_operation<IOcrResult>(done.get());
    ASSERT_TRUE(result);
    EXPECT_EQ(text_of(*result), u"now");
    // A handler can be set once: that this one is taken shows the wait set none.
    HANDLE event = CreateEventW(nullptr, true, false, nullptr);
    auto probe = make_object<scribolt::ocr::CompletionHandler<IOcrResult>>(event);
    EXPECT_EQ(done->put_Completed(probe.get()), S_OK)
        << "no handler was set on an operation that had ended";
    CloseHandle(event);

    auto cancelled = make_object<Operation>();
    cancelled->Cancel();
    auto error = wait_async_operation<IOcrResult>(cancelled.get());
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().code(), hresult(0x800704C7));
}

TEST(WaitAsync, OutcomesThatAreErrors) {
    auto failed = make_object<Operation>();
    // The text differs from the system's own wording for this code, so a message rebuilt from the
    // code alone would not match.
    failed->fail(E_INVALIDARG, make_error_info(E_INVALIDARG, u"The picture is too large."));
    auto error = wait_async_operation<IOcrResult>(failed.get());
    ASSERT_FALSE(error);
    EXPECT_EQ(error.error().code(), E_INVALIDARG);
    EXPECT_EQ(error.error().message(), "The picture is too large.")
        << "the error information is taken on the waiting thread";

    auto empty = make_object<Operation>();
    // The operation succeeds but carries no object, which is told apart from a failure by code 0
    // and the absent error information.
    empty->complete(nullptr);
    auto missing = wait_async_operation<IOcrResult>(empty.get());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code(), 0) << "a missing result is the empty marker";
    EXPECT_FALSE(missing.error().info());
}

// An operation that does not offer IAsyncInfo, or answers the query with success and nothing.
class NoInfoOperation final : public Implements<IAsyncOperation<IOcrResult>> {
public:
    explicit NoInfoOperation(bool null_answer) : null_answer_(null_answer) {}
    // Other queries, and this one when null_answer_ is false, go to the base, whose interface list
    // does not include IAsyncInfo.
    HRESULT QueryInterface(const GUID& riid, void** object) noexcept override {
        if (riid == IAsyncInfo::iid && null_answer_) {
            *object = nullptr;
            return S_OK;
        }
        return Implements::QueryInterface(riid, object);
    }
    // This and the members below answer E_FAIL, which neither case expects, so a wait that went on
    // past the missing status would be noticed.
    HRESULT put_Completed(IAsyncOperationCompletedHandler<IOcrResult>*) noexcept override {
        return E_FAIL;
    }
    HRESULT get_Completed(IAsyncOperationCompletedHandler<IOcrResult>**) noexcept override {
        return E_FAIL;
    }
    HRESULT GetResults(IOcrResult**) noexcept override { return E_FAIL; }

private:
    bool null_answer_;
};

TEST(WaitAsync, OperationWithoutStatusIsAnError) {
    auto refused = make_object<NoInfoOperation>(false);
    auto a = wait_async_operation<IOcrResult>(refused.get());
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().code(), E_NOINTERFACE);

    auto null_answer = make_object<NoInfoOperation>(true);
    auto b = wait_async_operation<IOcrResult>(null_answer.get());
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().code(), E_POINTER);
}

TEST(WaitAsync, RefusedHandlerIsReleasedAndReported) {
    // Someone else already set the handler, so ours is refused; the waiter must not block.
    auto op = make_object<Operation>();
    struct Other final : Implements<IAsyncOperationCompletedHandler<IOcrResult>> {
        HRESULT Invoke(IAsyncOperation<IOcrResult>*, AsyncStatus) noexcept override { return S_OK; }
    };
    ASSERT_EQ(op->put_Completed(make_object<Other>().get()), S_OK);
    // Nothing ever completes this operation, so waiting for its end after the refusal would hang
    // the test.
    auto result = wait_async_operation<IOcrResult>(op.get());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), E_ILLEGAL_DELEGATE_ASSIGNMENT);
    EXPECT_EQ(result.error().message(), "A delegate was assigned when not allowed.");
}

} // namespace
