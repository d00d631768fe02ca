/*
 * Checks the layer's event functions as a caller sees them: one manual-reset event set by a second
 * thread and then reset, and unsupported requests refused with a null handle and the calling
 * thread's last error.
 */
#include "winrt/com.h"
#include "winrt/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace winrt;

TEST(Event, ManualResetEventStaysSignalledUntilReset) {
    HANDLE e = CreateEventW(nullptr, true, false, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    std::thread setter([e] { SetEvent(e); });
    // Setter and waiter may run in either order, since an event set before the wait begins still
    // satisfies it.
    EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << "a manual-reset event stays set";
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
}

TEST(Event, RefusedRequestsSetTheThreadsLastError) {
    const struct {
        const char* name;
        bool manual_reset;
        const char16_t* event_name;
    } cases[] = {{"auto reset", false, nullptr}, {"named", true, u"shared"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(CreateEventW(nullptr, c.manual_reset, false, c.event_name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // Starts at 1 so that the 0 expected below must come from the new thread, while this one was
    // left with ERROR_INVALID_PARAMETER.
    std::uint32_t other_thread = 1;
    std::thread([&] { other_thread = GetLastError(); }).join();
    EXPECT_EQ(other_thread, 0u) << "the last error belongs to one thread";
}

} // namespace
