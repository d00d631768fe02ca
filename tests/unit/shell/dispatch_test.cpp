#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using shell::InvokeResponse;
using shell::Json;

class FakeApp final : public shell::AppHandle {
public:
    const shell::Context& context() const override { return context_; }
    void allow_picked_file(const std::string& path) override { picked_.insert(path); }
    bool is_picked_file(std::string_view path) const override {
        return picked_.contains(std::string(path));
    }
    void run_on_main(std::function<void()> work) override { work(); }

private:
    shell::Context context_;
    std::set<std::string> picked_;
};

struct Outcome {
    std::optional<InvokeResponse> reply;
    int router_calls = 0;
};

// Sends one call named `command` from a local page of window "main" through dispatch, with a
// router that takes only "mine".
Outcome send(const std::string& command, bool local = true) {
    FakeApp app;
    Outcome out;
    shell::Invoke call;
    call.command = command;
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = shell::ReplyChannel([&](InvokeResponse r) { out.reply = std::move(r); });
    shell::ReplyChannel kept_by_router;
    const shell::CommandHandler router = [&](shell::Invoke c) {
        ++out.router_calls;
        if (c.command != "mine") {
            return false;
        }
        kept_by_router = c.reply;
        return true;
    };
    shell::dispatch(app, {}, router, std::move(call), shell::acl::Origin{local, ""});
    if (kept_by_router) {
        kept_by_router.resolve(InvokeResponse::success(Json("from the task")));
    }
    return out;
}

TEST(Dispatch, TheProgramsOwnCommandIsAnsweredByItsTaskAlone) {
    const auto out = send("mine");
    EXPECT_EQ(out.router_calls, 1);
    ASSERT_TRUE(out.reply.has_value());
    EXPECT_TRUE(out.reply->ok);
    EXPECT_EQ(std::get<Json>(out.reply->value), "from the task");
}

TEST(Dispatch, ANameTheRouterDoesNotKnowIsRejectedAsNotFound) {
    const auto out = send("Mine ");
    EXPECT_EQ(out.router_calls, 1);
    ASSERT_TRUE(out.reply.has_value());
    EXPECT_FALSE(out.reply->ok);
    EXPECT_EQ(std::get<Json>(out.reply->value), "Command Mine  not found");
}

TEST(Dispatch, ARemotePageNeverReachesTheRouter) {
    const auto out = send("mine", /*local=*/false);
    EXPECT_EQ(out.router_calls, 0);
    ASSERT_TRUE(out.reply.has_value());
    EXPECT_EQ(std::get<Json>(out.reply->value), "Command mine not allowed by ACL");
}

} // namespace
