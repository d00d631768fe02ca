// An application with the program's real access-control store and no window, for tests of the
// shell's call path. Work for the main thread runs at once, on the thread that asks.
#pragma once

#include "permissions/permissions.h"
#include "shell/app.h"
#include "shell/fs_scope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace shell_test {

class FakeApp final : public shell::AppHandle {
public:
    FakeApp() { context_.acl = scribolt::build_access_control_store(); }
    const shell::Context& context() const override { return context_; }
    shell::FsScope& fs_scope() override { return scope_; }
    void run_on_main(std::function<void()> work) override { work(); }
    void* parent_window() const override { return nullptr; }

private:
    shell::Context context_;
    shell::FsScope scope_;
};

// A reply channel whose answer a test can wait for; the answer may come from a worker.
class AwaitedReply {
public:
    AwaitedReply() {
        auto promise = std::make_shared<std::promise<shell::InvokeResponse>>();
        answer_ = promise->get_future();
        channel_ = shell::ReplyChannel(
            [promise](shell::InvokeResponse r) { promise->set_value(std::move(r)); });
    }

    const shell::ReplyChannel& channel() const { return channel_; }

    // The answer, or nothing when none came within a minute (a call that hangs).
    std::optional<shell::InvokeResponse> wait() {
        if (answer_.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            return std::nullopt;
        }
        return answer_.get();
    }

private:
    shell::ReplyChannel channel_;
    std::future<shell::InvokeResponse> answer_;
};

// The text of a JSON reply that is a string, or a marker for anything else.
inline std::string text_of(const std::optional<shell::InvokeResponse>& reply) {
    if (!reply) {
        return "<no reply>";
    }
    const auto* json = std::get_if<shell::Json>(&reply->value);
    return json && json->is_string() ? json->get<std::string>() : "<not a text>";
}

} // namespace shell_test
