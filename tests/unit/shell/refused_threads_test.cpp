// The shell's call path when the system refuses worker threads: a JSON body is parsed on a
// worker and a file is read on one, so both calls must be refused with the reason instead of
// hanging or throwing into the main loop. The task runtime's pool is process-wide and starts its
// threads on first use, so this is a program of its own whose first task meets a refusing system.
#include "fake_app.h"
#include "shell/dispatch.h"
#include "shell/task_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

namespace {

void refuse(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Sends a POST with a JSON body from the main window and waits for its answer.
std::string send(const std::string& command, const std::string& body) {
    shell_test::FakeApp app;
    const std::vector<shell::ServiceRegistration> services{shell::fs_service()};
    const shell::CommandHandler router = [](shell::Invoke call) {
        call.reply.resolve(shell::InvokeResponse::success(shell::Json("from the router")));
        return true;
    };
    shell_test::AwaitedReply reply;
    shell::Request request;
    request.method = "POST";
    request.command = command;
    request.body.assign(body.begin(), body.end());
    request.window_label = "main";
    request.webview_label = "main";
    request.reply = reply.channel();
    shell::handle_request(app, services, router, std::move(request),
                          shell::acl::Origin{true, "scribolt://localhost/"});
    return shell_test::text_of(reply.wait());
}

// One test, because once a worker runs the pool no longer asks the system for the first one.
TEST(RefusedThreads, CallsAreRefusedWithTheReasonAndRunOnceThreadsComeBack) {
    shell::set_thread_starter(refuse);
    // A JSON body is parsed on a worker.
    EXPECT_EQ(send("extract_text", R"({"filePath":"/x.png"})"),
              "the call could not start: the system refused to start a worker thread");

    // The file read is a task of its own; a call that arrives with its arguments read skips
    // the parse and meets the refusal there.
    shell_test::FakeApp app;
    const std::vector<shell::ServiceRegistration> services{shell::fs_service()};
    shell_test::AwaitedReply reply;
    shell::Invoke call;
    call.command = "plugin:fs|read_file";
    call.body = shell::Json{{"path", "/etc/hostname"}};
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = reply.channel();
    shell::dispatch(app, services, {}, std::move(call),
                    shell::acl::Origin{true, "scribolt://localhost/"});
    EXPECT_EQ(shell_test::text_of(reply.wait()),
              "failed to read file: the system refused to start a worker thread");

    shell::set_thread_starter(nullptr);
    EXPECT_EQ(send("extract_text", R"({"filePath":"/x.png"})"), "from the router");
}

} // namespace
