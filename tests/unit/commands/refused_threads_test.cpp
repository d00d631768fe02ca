// The command router and the shell's task runtime when the system refuses worker threads. The
// runtime's pool is process-wide and starts its threads on first use, so this is a program of
// its own whose first task meets a refusing system.
#include "reply_probe.h"

#include "router.h"
#include "shell/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <system_error>

namespace {

std::atomic<int> refusals{0};

void refuse(std::function<void()>) {
    ++refusals;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

shell::Invoke extract_text_call(const test::ReplyProbe& probe) {
    shell::Invoke call;
    call.command = "extract_text";
    call.body = shell::Json{{"filePath", "/nonexistent/x.png"}};
    call.reply = probe.channel();
    return call;
}

// One test, because once a worker runs the pool no longer asks the system for the first one.
TEST(RefusedThreads, NothingThrowsTheCommandIsRejectedWithTheReasonAndALaterCallRuns) {
    shell::set_thread_starter(refuse);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        test::ReplyProbe probe;
        // The router takes the call (it is no unknown command) and answers it at once.
        ASSERT_TRUE(scribolt::command_router(extract_text_call(probe)));
        EXPECT_EQ(probe.answers(), 1);
        EXPECT_EQ(test::describe(probe.wait()),
                  "error the command extract_text could not start: the system refused to start "
                  "a worker thread");
    }

    bool ran = false;
    auto started = shell::try_spawn([&] { ran = true; });
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), shell::SpawnError::NoThread);
    // A task that owns a call rejects it as it is destroyed unrun, so the page is answered.
    test::ReplyProbe dropped;
    shell::spawn([reply = dropped.channel()] {
        reply.resolve(shell::InvokeResponse::success({}));
    }).join();
    EXPECT_EQ(test::describe(dropped.wait()), "error the command ended without a reply");
    EXPECT_FALSE(ran);
    EXPECT_GE(refusals, 4) << "every call tries again to start a thread";

    // Once the system gives threads again, commands run.
    shell::set_thread_starter(nullptr);
    test::ReplyProbe probe;
    ASSERT_TRUE(scribolt::command_router(extract_text_call(probe)));
    const auto reply = test::describe(probe.wait());
    EXPECT_TRUE(reply.starts_with("error Failed to extract text: ")) << reply;
}

} // namespace
