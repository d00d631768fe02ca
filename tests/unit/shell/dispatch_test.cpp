#include "permissions/permissions.h"
#include "shell/dispatch.h"
#include "shell/fs_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using shell::InvokeResponse;
using shell::Json;

// An application with the program's real access-control store and no window.
class FakeApp final : public shell::AppHandle {
public:
    FakeApp() { context_.acl = scribolt::build_access_control_store(); }
    const shell::Context& context() const override { return context_; }
    shell::FsScope& fs_scope() override { return scope_; }
    void run_on_main(std::function<void()> work) override { work(); }

private:
    shell::Context context_;
    shell::FsScope scope_;
};

struct Outcome {
    std::optional<InvokeResponse> reply;
    int router_calls = 0;
    std::vector<std::string> service_commands;
};

std::string text_of(const Outcome& out) {
    return out.reply ? std::get<Json>(out.reply->value).get<std::string>() : "<no reply>";
}

// Sends one call through dispatch from window "main", with a router that takes only "mine"
// and answers from its "task", and an "fs" service that knows only "read_file".
Outcome send(FakeApp& app, const std::string& command, bool local = true,
             Json body = Json::object()) {
    Outcome out;
    shell::Invoke call;
    call.command = command;
    call.body = std::move(body);
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = shell::ReplyChannel([&](InvokeResponse r) { out.reply = std::move(r); });
    shell::ReplyChannel kept_by_task;
    const shell::CommandHandler router = [&](shell::Invoke c) {
        ++out.router_calls;
        if (c.command != "mine") {
            return false;
        }
        kept_by_task = c.reply;
        return true;
    };
    std::vector<shell::ServiceRegistration> services{shell::fs_service()};
    auto real_fs = services[0].handler;
    services[0].handler = [&](shell::AppHandle& a, std::string_view name, shell::Invoke& c) {
        out.service_commands.emplace_back(name);
        return real_fs(a, name, c);
    };
    shell::dispatch(app, services, router, std::move(call), shell::acl::Origin{local, ""});
    if (kept_by_task) {
        kept_by_task.resolve(InvokeResponse::success(Json("from the task")));
    }
    return out;
}

TEST(Dispatch, WhereEachCallEnds) {
    struct Case {
        std::string command;
        bool local;
        bool ok;
        std::string text;
        int router_calls;
    };
    const Case cases[] = {
        {"mine", true, true, "from the task", 1},
        {"Mine ", true, false, "Command Mine  not found", 1},
        {"mine", false, false, "Command mine not allowed by ACL", 0},
        {"plugin:fs|write_file", true, false, "Command plugin:fs|write_file not allowed by ACL", 0},
        {"plugin:fs|scope-app-index", true, false, "Command scope-app-index not found", 0},
        {"plugin:dialog|open", false, false, "Command plugin:dialog|open not allowed by ACL", 0},
        {"plugin:nothing|here", true, false, "Command plugin:nothing|here not allowed by ACL", 0},
    };
    for (const auto& c : cases) {
        FakeApp app;
        const auto out = send(app, c.command, c.local);
        ASSERT_TRUE(out.reply.has_value()) << c.command;
        EXPECT_EQ(out.reply->ok, c.ok) << c.command;
        EXPECT_EQ(text_of(out), c.text) << c.command;
        EXPECT_EQ(out.router_calls, c.router_calls) << c.command;
    }
}

class ReadFile : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("scribolt-dispatch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        picked_ = dir_ / "picked.png";
        other_ = dir_ / "other.png";
        std::ofstream(picked_, std::ios::binary) << std::string("\x89PNG\0bytes", 10);
        std::ofstream(other_) << "secret";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_, picked_, other_;
};

TEST_F(ReadFile, OnlyThePickedFileIsReadAndItComesBackAsRawBytes) {
    FakeApp app;
    ASSERT_TRUE(app.fs_scope().allow_file(picked_));

    const auto read = send(app, "plugin:fs|read_file", true, Json{{"path", picked_.string()}});
    ASSERT_TRUE(read.reply && read.reply->ok);
    EXPECT_EQ(std::get<shell::Bytes>(read.reply->value),
              (shell::Bytes{0x89, 'P', 'N', 'G', 0, 'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(read.service_commands, std::vector<std::string>{"read_file"});

    for (const auto& path : {other_.string(), (dir_ / "sub" / ".." / "other.png").string()}) {
        const auto refused = send(app, "plugin:fs|read_file", true, Json{{"path", path}});
        ASSERT_TRUE(refused.reply.has_value());
        EXPECT_FALSE(refused.reply->ok);
        EXPECT_EQ(text_of(refused), "forbidden path: " + path);
    }
}

TEST_F(ReadFile, ABadArgumentRecordIsAnErrorNotACrash) {
    FakeApp app;
    const std::string prefix = "invalid args `path` for command `read_file`: ";
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), prefix + "command read_file missing required key path"},
        {Json{{"path", 5}}, prefix + "invalid type: integer `5`, expected a string"},
        {Json::array(), prefix + "command read_file missing required key path"},
    };
    for (const auto& [body, text] : cases) {
        const auto out = send(app, "plugin:fs|read_file", true, body);
        ASSERT_TRUE(out.reply.has_value()) << body;
        EXPECT_FALSE(out.reply->ok) << body;
        EXPECT_EQ(text_of(out), text) << body;
    }
}

} // namespace
