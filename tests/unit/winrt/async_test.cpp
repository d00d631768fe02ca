/*
 * Pins down the life of an asynchronous operation: it ends once, takes one handler, hands its
 * result out once and refuses calls after it is closed. Most tests end an operation by hand
 * through complete, fail or Cancel on the test's own thread, so handler calls and reference counts
 * can be checked right after the call. The others use start_operation, where the work runs on
 * another thread and the test has to wait for it, or race an ending thread against the setting of
 * the handler.
 */
#include "test_objects.h"

#include "winrt/async.h"
#include "winrt/error_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace winrt;
using test::IThing;
using test::RecordingHandler;
using test::refs;
using test::Thing;

using Operation = AsyncOperation<IThing>;

AsyncStatus status_of(Operation* op) {
    AsyncStatus s = AsyncStatus::Started;
    EXPECT_EQ(op->get_Status(&s), S_OK);
    return s;
}

TEST(AsyncOperation, CompletedHandlerRunsOnceWhenTheOperationEnds) {
    auto op = make_object<Operation>();
    auto handler = make_object<RecordingHandler>();
    ASSERT_EQ(op->put_Completed(handler.get()), S_OK);
    // One reference is the test's own and the other is the operation's.
    EXPECT_EQ(refs(handler.get()), 2u) << "the operation keeps the handler while it runs";
    EXPECT_EQ(handler->calls, 0);

    auto second = make_object<RecordingHandler>();
    // The slot takes one handler. The refused one gains no reference, and it is not called when
    // the operation ends.
    EXPECT_EQ(op->put_Completed(second.get()), E_ILLEGAL_DELEGATE_ASSIGNMENT);
    EXPECT_EQ(refs(second.get()), 1u);

    // The handler runs inside complete, before it returns, so the checks below need no waiting.
    EXPECT_TRUE(op->complete(make_object<Thing>(7)));
    EXPECT_EQ(handler->calls, 1);
    EXPECT_EQ(handler->last_status, AsyncStatus::Completed);
    EXPECT_EQ(handler->last_operation, static_cast<IAsyncOperation<IThing>*>(op.get()));
    EXPECT_EQ(refs(handler.get()), 1u) << "the handler is released once it has run";

    EXPECT_FALSE(op->complete(make_object<Thing>(8))) << "an outcome is set once";
    EXPECT_FALSE(op->fail(E_FAIL, nullptr));
    EXPECT_EQ(handler->calls, 1);
    EXPECT_EQ(second->calls, 0);
}

TEST(AsyncOperation, HandlerSetAfterTheEndRunsAtOnceOnTheCallingThread) {
    const struct {
        const char* name;
        void (*end)(Operation*);
        AsyncStatus status;
    } cases[] = {
        {"completed", [](Operation* op) { op->complete(make_object<Thing>(1)); },
         AsyncStatus::Completed},
        {"failed", [](Operation* op) { op->fail(E_ACCESSDENIED, nullptr); }, AsyncStatus::Error},
        {"cancelled", [](Operation* op) { op->Cancel(); }, AsyncStatus::Canceled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto op = make_object<Operation>();
        c.end(op.get());
        EXPECT_EQ(status_of(op.get()), c.status);
        auto handler = make_object<RecordingHandler>();
        // With the outcome already set, put_Completed calls the handler itself before returning
        // and keeps no reference to it. The slot still counts as used, so setting the same handler
        // again is refused and does not run it twice.
        ASSERT_EQ(op->put_Completed(handler.get()), S_OK);
        EXPECT_EQ(handler->calls, 1);
        EXPECT_EQ(handler->last_status, c.status);
        EXPECT_EQ(handler->thread, std::this_thread::get_id());
        EXPECT_EQ(refs(handler.get()), 1u);
        EXPECT_EQ(op->put_Completed(handler.get()), E_ILLEGAL_DELEGATE_ASSIGNMENT);
        EXPECT_EQ(handler->calls, 1);
    }
}

TEST(AsyncOperation, GetResultsHandsItsReferenceToTheCaller) {
    std::atomic<int> destroyed{0};
    auto op = make_object<Operation>();
    // Never dereferenced: it only gives the out parameter a non-null value before the calls that
    // must be refused.
    IThing* sentinel = reinterpret_cast<IThing*>(0x1);
    IThing* early = sentinel;
    EXPECT_EQ(op->GetResults(&early), E_ILLEGAL_METHOD_CALL) << "not finished yet";

    auto thing = make_object<Thing>(42, &destroyed);
    // Kept as a plain pointer because thing is moved into the operation next. It stays valid as
    // long as the operation, and later the caller, holds the one reference.
    IThing* raw = thing.get();
    op->complete(std::move(thing));
    EXPECT_EQ(refs(raw), 1u) << "only the operation holds the result";

    IThing* out = nullptr;
    ASSERT_EQ(op->GetResults(&out), S_OK);
    ASSERT_EQ(out, raw);
    EXPECT_EQ(refs(out), 1u) << "the reference moved to the caller; none was added";
    IThing* again = sentinel;
    EXPECT_EQ(op->GetResults(&again), E_ILLEGAL_METHOD_CALL);

    // The operation goes first, while out still holds the last reference. The count of destroyed
    // objects must stay 0 here and reach 1 only at the explicit Release, which shows that there
    // was exactly one reference to give up.
    op.reset();
    EXPECT_EQ(destroyed, 0) << "dropping the operation does not release the caller's result";
    EXPECT_EQ(out->value(), 42);
    out->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(AsyncOperation, FailedOperationLeavesItsErrorInformationForTheReader) {
    auto op = make_object<Operation>();
    auto info = make_error_info(E_ACCESSDENIED, u"details");
    op->fail(E_ACCESSDENIED, info);

    HRESULT code = S_OK;
    EXPECT_EQ(op->get_ErrorCode(&code), S_OK);
    EXPECT_EQ(code, E_ACCESSDENIED);

    // Clears this thread's error slot, so the object found there after GetResults was put there by
    // GetResults and is not left over from the steps before.
    SetErrorInfo(0, nullptr);
    IThing* out = nullptr;
    EXPECT_EQ(op->GetResults(&out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    com_ptr<IErrorInfo> seen;
    EXPECT_EQ(GetErrorInfo(0, seen.put()), S_OK);
    EXPECT_EQ(seen.get(), info.get());
    com_ptr<IErrorInfo> after;
    EXPECT_EQ(GetErrorInfo(0, after.put()), S_FALSE) << "reading the error information takes it";
}

TEST(AsyncOperation, IllegalCallsHaveTheirOwnCodes) {
    auto op = make_object<Operation>();
    EXPECT_EQ(op->Close(), E_ILLEGAL_STATE_CHANGE) << "a running operation cannot be closed";
    EXPECT_EQ(op->put_Completed(nullptr), E_POINTER);

    // Cancel ends the operation, which makes the Close below legal. It also fixes the outcome: the
    // result reads as cancelled, and a later complete returns false.
    EXPECT_EQ(op->Cancel(), S_OK);
    IThing* out = nullptr;
    EXPECT_EQ(op->GetResults(&out), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_FALSE(op->complete(make_object<Thing>(1))) << "work ending after a cancel is ignored";

    // From here on the calls below must answer E_ILLEGAL_METHOD_CALL, even Cancel and the status
    // query, which worked before the close.
    EXPECT_EQ(op->Close(), S_OK);
    AsyncStatus status{};
    HRESULT code{};
    std::uint32_t id{};
    com_ptr<IAsyncOperationCompletedHandler<IThing>> handler;
    EXPECT_EQ(op->get_Status(&status), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->get_ErrorCode(&code), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->get_Id(&id), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->get_Completed(handler.put()), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->GetResults(&out), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->Cancel(), E_ILLEGAL_METHOD_CALL);
    EXPECT_EQ(op->put_Completed(make_object<RecordingHandler>().get()), E_ILLEGAL_METHOD_CALL);
}

// The handler does not run under the operation's lock: it may call back into the operation.
class ReentrantHandler final : public Implements<IAsyncOperationCompletedHandler<IThing>> {
public:
    // Calling GetResults from inside the handler would deadlock or fail if the operation still
    // held its lock. The value stays -1 when no result comes back, and the reference received is
    // released here because GetResults hands it over.
    HRESULT Invoke(IAsyncOperation<IThing>* operation, AsyncStatus) noexcept override {
        value = -1;
        IThing* out = nullptr;
        if (operation->GetResults(&out) == S_OK && out) {
            value = out->value();
            out->Release();
        }
        // The value is written before done is set under the mutex, so a waiter that sees done
        // while holding the mutex also sees the value.
        std::lock_guard lock(mutex);
        done = true;
        cv.notify_all();
        return S_OK;
    }
    int value = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;
};

TEST(AsyncOperation, WorkCompletesOnTheLayersThreads) {
    for (bool set_first : {true, false}) {
        SCOPED_TRACE(set_first ? "handler set before the end" : "handler set after the end");
        auto handler = make_object<ReentrantHandler>();
        com_ptr<IAsyncOperation<IThing>> op;
        // Holding the gate keeps the work from finishing, so in the first round the handler is
        // certain to be set on a running operation.
        std::mutex gate;
        std::unique_lock hold(gate);
        ASSERT_EQ(start_operation<IThing>(
                      [&gate] {
                          std::lock_guard wait(gate);
                          return AsyncOutcome<IThing>::success(make_object<Thing>(5));
                      },
                      op.put()),
                  S_OK);
        if (set_first) {
            ASSERT_EQ(op->put_Completed(handler.get()), S_OK);
            hold.unlock();
        } else {
            hold.unlock();
            auto info = op.try_as<IAsyncInfo>();
            AsyncStatus status = AsyncStatus::Started;
            // In the second round the handler is set only once the status has left Started. The
            // loop also stops if the status query fails.
            while (info->get_Status(&status) == S_OK && status == AsyncStatus::Started) {
                std::this_thread::yield();
            }
            ASSERT_EQ(op->put_Completed(handler.get()), S_OK);
        }
        // If the handler has already run, the predicate is true at once and there is no wait. The
        // time limit turns a handler that never runs into a failed test instead of a hang.
        std::unique_lock lock(handler->mutex);
        ASSERT_TRUE(
            handler->cv.wait_for(lock, std::chrono::seconds(10), [&] { return handler->done; }));
        EXPECT_EQ(handler->value, 5);
    }
}

TEST(AsyncOperation, WorkFailureCarriesItsRestrictedDescription) {
    com_ptr<IAsyncOperation<IThing>> op;
    ASSERT_EQ(
        start_operation<IThing>(
            [] { return AsyncOutcome<IThing>::failure(E_INVALIDARG, u"why it failed"); }, op.put()),
        S_OK);
    auto info = op.try_as<IAsyncInfo>();
    AsyncStatus status = AsyncStatus::Started;
    while (info->get_Status(&status) == S_OK && status == AsyncStatus::Started) {
        std::this_thread::yield();
    }
    ASSERT_EQ(status, AsyncStatus::Error);
    IThing* out = nullptr;
    EXPECT_EQ(op->GetResults(&out), E_INVALIDARG);
    // Has to follow GetResults on the same thread, since that call leaves the failure's error
    // information there.
    const auto details = test::take_error_details();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->code, E_INVALIDARG);
    // The general description is the system's text for the code, line ending included. The text
    // given to failure appears only as the restricted description.
    EXPECT_EQ(details->description, u"The parameter is incorrect.\r\n");
    EXPECT_EQ(details->restricted_description, u"why it failed");
}

} // namespace

namespace {

// Setting the handler while another thread ends the operation: whichever comes first, the
// handler runs exactly once.
TEST(AsyncOperation, HandlerRacingWithTheEndRunsExactlyOnce) {
    // Neither order can be forced here, so many rounds give both a chance to occur.
    for (int i = 0; i < 500; ++i) {
        auto op = make_object<Operation>();
        auto handler = make_object<RecordingHandler>();
        // Capturing op by value gives the thread its own reference to the operation.
        std::thread ender([op] { op->complete(make_object<Thing>(1)); });
        ASSERT_EQ(op->put_Completed(handler.get()), S_OK);
        // After the join the handler has finished on whichever thread ran it: on the ender, which
        // has now ended, or on this one inside put_Completed. Reading calls earlier could miss a
        // run still under way.
        ender.join();
        ASSERT_EQ(handler->calls, 1) << "iteration " << i;
        ASSERT_EQ(handler->last_status, AsyncStatus::Completed);
    }
}

} // namespace
