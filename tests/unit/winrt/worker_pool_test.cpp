// The layer's worker threads when the system refuses them. The pool is process-wide and starts
// its threads on first use, so this is a program of its own whose first operation meets a
// refusing system.
#include "test_objects.h"

#include "winrt/async.h"
#include "winrt/error_info.h"
#include "winrt/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

using namespace winrt;

std::atomic<int> refusals{0};

void refuse(std::function<void()>) {
    ++refusals;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

HRESULT start(com_ptr<IAsyncOperation<test::IThing>>& op) {
    return start_operation<test::IThing>(
        [] { return AsyncOutcome<test::IThing>::success(make_object<test::Thing>(5)); }, op.put());
}

TEST(WorkerPool, RefusedThreadsAreReportedAsSuchAndLaterCallsSucceed) {
    set_thread_starter(refuse);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        com_ptr<IAsyncOperation<test::IThing>> op;
        EXPECT_EQ(start(op), static_cast<HRESULT>(0x8007009Bu));
        EXPECT_FALSE(op);
        const auto details = test::take_error_details();
        ASSERT_TRUE(details);
        EXPECT_EQ(details->description, u"Cannot create another thread.\r\n");
        EXPECT_EQ(details->restricted_description,
                  u"The system refused to start a worker thread for the operation.");
    }
    EXPECT_GE(refusals, 2) << "every call tries again to start a thread";

    // Once the system gives threads again, operations run.
    set_thread_starter(nullptr);
    com_ptr<IAsyncOperation<test::IThing>> op;
    ASSERT_EQ(start(op), S_OK);
    auto done = test::await(op);
    ASSERT_EQ(done.code, S_OK);
    EXPECT_EQ(done.result->value(), 5);
}

} // namespace
