/*
 * Sends calls through shell::dispatch and shell::handle_request and checks both the answer and how
 * far each call got. The helpers send() and request() build a call from window "main", hand it
 * over together with a test router and a wrapped "fs" service, and block until the reply channel
 * is answered. What the handlers saw is gathered in an Outcome, which the helper returns with the
 * reply. The first tests cover refusals, body limits and parsing with the router's "mine" command;
 * the ReadFile tests go through the real "fs" handler to files on disk.
 */
#include "fake_app.h"
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace {

using shell::InvokeResponse;
using shell::Json;
using shell_test::AwaitedReply;
using shell_test::FakeApp;
using shell_test::text_of;

// router_calls counts the calls the router turned down as well, while router_body is set only for
// "mine". A call refused before any handler leaves everything but the reply at its initial value.
struct Outcome {
    std::optional<InvokeResponse> reply;
    int router_calls = 0;
    std::vector<std::string> service_commands;
    std::optional<shell::Payload> router_body;
};

// A router that takes only "mine" and answers from its "task", and an "fs" service that knows
// only "read_file"; both record what reached them. Calls may reach them from a worker.
class Targets {
public:
    // Both lambdas capture this, and out_ is a reference, so the object has to stay in place and
    // the Outcome has to outlive it. The mutex member already rules out copying and moving.
    explicit Targets(Outcome& out) : out_(out) {
        router = [this](shell::Invoke c) {
            {
                // The inner block releases the lock before the answer is sent. The answer wakes
                // the waiting test, which may then destroy this object, and destroying a mutex
                // that is still held is undefined.
                std::lock_guard lock(mutex_);
                // Counted before the name is checked, so "Mine " gives one router call although
                // the router does not take it.
                ++out_.router_calls;
                if (c.command != "mine") {
                    // Returning false without answering leaves the reply to dispatch, which the
                    // tests expect to be "not found".
                    return false;
                }
                out_.router_body = std::move(c.body);
            }
            // Answered last: the test may end, and these targets go, once the answer is in.
            c.reply.resolve(InvokeResponse::success(Json("from the task")));
            return true;
        };
        services.push_back(shell::fs_service());
        // The original handler is copied out before its slot is overwritten, and the wrapper keeps
        // its own copy. Calling through services[0].handler instead would make the wrapper call
        // itself without end.
        auto real_fs = services[0].handler;
        services[0].handler = [this, real_fs](shell::AppHandle& a, std::string_view name,
                                              shell::Invoke& c) {
            {
                // The name is noted, and the lock released, before the real handler runs, because
                // that handler may send the answer that lets the test go on. A command the service
                // then refuses is still recorded.
                std::lock_guard lock(mutex_);
                out_.service_commands.emplace_back(name);
            }
            return real_fs(a, name, c);
        };
    }

    shell::CommandHandler router;
    std::vector<shell::ServiceRegistration> services;

private:
    Outcome& out_;
    std::mutex mutex_;
};

// Sends one call through dispatch from window "main" and waits for its answer.
Outcome send(FakeApp& app, const std::string& command, bool local = true,
             Json body = Json::object()) {
    Outcome out;
    Targets targets(out);
    AwaitedReply reply;
    shell::Invoke call;
    call.command = command;
    call.body = std::move(body);
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = reply.channel();
    shell::dispatch(app, targets.services, targets.router, std::move(call),
                    shell::acl::Origin{local, ""});
    // Waiting here keeps the targets and the reply alive while a worker may still use them; they
    // go only when the function returns.
    out.reply = reply.wait();
    return out;
}

// Sends one bridge request as it arrives, before its body is read, and waits for its answer.
Outcome request(FakeApp& app, const std::string& method, const std::string& command,
                const std::string& body, bool raw = false, bool local = true) {
    Outcome out;
    Targets targets(out);
    AwaitedReply reply;
    shell::Request call;
    call.method = method;
    call.command = command;
    call.raw_bytes = raw;
    // Copies by length, so NUL bytes inside the body are kept.
    call.body.assign(body.begin(), body.end());
    call.window_label = "main";
    call.webview_label = "main";
    call.reply = reply.channel();
    shell::handle_request(app, targets.services, targets.router, std::move(call),
                          shell::acl::Origin{local, "scribolt://localhost/"});
    out.reply = reply.wait();
    return out;
}

// Built by count, because a std::string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

// Where the call ends shows in the text and the count together. A command missing from the allowed
// list is refused with its full key; "plugin:fs|scope-app-index" passes that check, but the
// service has no such command, so the refusal carries the short name. Names are matched exactly:
// "Mine " reaches the router and is not taken.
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
        // A name holding a NUL byte keeps its whole name in the refusal, and reaches no
        // handler that could read it only up to the NUL.
        {"mine" + kNul, true, false, "Command mine" + kNul + " not found", 0},
        {"mine" + kNul + "x", true, false, "Command mine" + kNul + "x not found", 0},
        {"plugin:fs|read_file" + kNul, true, false,
         "Command plugin:fs|read_file" + kNul + " not allowed by ACL", 0},
        {"plugin:__MIREL_CHANNEL__|fetch" + kNul, true, false,
         "Command plugin:__MIREL_CHANNEL__|fetch" + kNul + " not allowed by ACL", 0},
        {kNul, true, false, "Command " + kNul + " not found", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        FakeApp app;
        const auto out = send(app, c.command, c.local);
        ASSERT_TRUE(out.reply.has_value());
        EXPECT_EQ(out.reply->ok, c.ok);
        EXPECT_EQ(text_of(out.reply), c.text);
        EXPECT_EQ(out.router_calls, c.router_calls);
    }
}

TEST(Request, MethodBodyAndNameDecideBeforeAnyCommandRuns) {
    // The rows that use this compare only the beginning, since the rest is the position and
    // wording of the particular parse error.
    const std::string parse_prefix = "invalid args for command `mine`: parse error at ";
    const std::string too_large = "invalid args for command `mine`: the body is larger than 1 MiB";
    // 200,000 bytes, well below the size limit, so this row tests depth alone: 100,000 nested
    // arrays have to be parsed, passed on and freed without exhausting the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string what;
        std::string method;
        std::string command;
        std::string body;
        bool local;
        std::string text; // a prefix when it ends with "at "
        int router_calls;
    };
    // The rows fix the order of the checks: access, then method, then size, then parsing. DELETE
    // with an empty body gets the method error and not a parse error, and a body of spaces one
    // byte too long gets the size error. The limit itself is allowed: two quotes and kMaxBodySize
    // - 2 letters make exactly kMaxBodySize bytes.
    const Case cases[] = {
        {"a POST runs", "POST", "mine", R"({"filePath":"/x"})", true, "from the task", 1},
        {"GET", "GET", "mine", "{}", true,
         "the bridge runs commands only for POST requests, not for GET", 0},
        {"PUT", "PUT", "mine", "{}", true,
         "the bridge runs commands only for POST requests, not for PUT", 0},
        {"DELETE", "DELETE", "mine", "", true,
         "the bridge runs commands only for POST requests, not for DELETE", 0},
        {"no method", "", "mine", "{}", true,
         "the bridge runs commands only for POST requests, not for an unnamed method", 0},
        // The access check comes first: a remote page learns nothing about the request.
        {"remote GET", "GET", "mine", "{", false, "Command mine not allowed by ACL", 0},
        {"remote too large", "POST", "mine", std::string(shell::kMaxBodySize + 1, ' '), false,
         "Command mine not allowed by ACL", 0},
        {"malformed", "POST", "mine", "{\"filePath\":", true, parse_prefix, 0},
        {"not JSON", "POST", "mine", "filePath=/x", true, parse_prefix, 0},
        {"empty", "POST", "mine", "", true, parse_prefix, 0},
        {"too large", "POST", "mine", std::string(shell::kMaxBodySize + 1, ' '), true, too_large,
         0},
        {"largest body", "POST", "mine", "\"" + std::string(shell::kMaxBodySize - 2, 'a') + "\"",
         true, "from the task", 1},
        {"deeply nested", "POST", "mine", deep, true, "from the task", 1},
        {"NUL name", "POST", "mine" + kNul, "{}", true, "Command mine" + kNul + " not found", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp app;
        const auto out = request(app, c.method, c.command, c.body, false, c.local);
        ASSERT_TRUE(out.reply.has_value());
        const std::string text = text_of(out.reply);
        if (c.text.ends_with("at ")) {
            EXPECT_TRUE(text.starts_with(c.text)) << text;
        } else {
            EXPECT_EQ(text, c.text);
        }
        // In this table a call that reaches the router is the plain "mine", which succeeds, so
        // success and one router call go together. The table in WhereEachCallEnds has a row where
        // they do not.
        EXPECT_EQ(out.reply->ok, c.router_calls == 1);
        EXPECT_EQ(out.router_calls, c.router_calls);
    }
}

TEST(Request, TheBodyReachesTheCommandAsJsonOrAsRawBytes) {
    FakeApp app;
    const auto json = request(app, "POST", "mine", R"({"filePath":"/a b.png","n":[1,2]})");
    ASSERT_TRUE(json.router_body.has_value());
    // std::get throws when the variant holds the other kind, so a body passed on as raw bytes
    // would fail here as well.
    EXPECT_EQ(std::get<Json>(*json.router_body),
              (Json{{"filePath", "/a b.png"}, {"n", Json::array({1, 2})}}));

    // Raw bytes are never parsed: not even bytes that are no JSON at all.
    const auto raw = request(app, "POST", "mine", std::string("\x00\xff{", 3), true);
    ASSERT_TRUE(raw.router_body.has_value());
    EXPECT_EQ(std::get<shell::Bytes>(*raw.router_body), (shell::Bytes{0x00, 0xff, '{'}));

    // Raw bodies skip parsing but not the size limit.
    const auto raw_too_large =
        request(app, "POST", "mine", std::string(shell::kMaxBodySize + 1, 'x'), true);
    EXPECT_EQ(text_of(raw_too_large.reply),
              "invalid args for command `mine`: the body is larger than 1 MiB");
    EXPECT_EQ(raw_too_large.router_calls, 0);
}

class ReadFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("scribolt-dispatch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        picked_ = dir_ / "picked.png";
        other_ = dir_ / "other.png";
        // The length carries the text past its NUL byte: 4 bytes for "\x89PNG", 1 for the NUL and
        // 5 for "bytes" make 10.
        std::ofstream(picked_, std::ios::binary) << std::string("\x89PNG\0bytes", 10);
        std::ofstream(other_) << "secret";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_, picked_, other_;
};

TEST_F(ReadFile, OnlyThePickedFileIsReadAndItComesBackAsRawBytes) {
    FakeApp app;
    // Only this file is admitted to the scope. The "fs" command itself is allowed for both files,
    // so the refusals below come from the scope and not from the access check.
    ASSERT_TRUE(app.fs_scope().allow_file(picked_));

    const auto read = send(app, "plugin:fs|read_file", true, Json{{"path", picked_.string()}});
    ASSERT_TRUE(read.reply && read.reply->ok);
    EXPECT_EQ(std::get<shell::Bytes>(read.reply->value),
              (shell::Bytes{0x89, 'P', 'N', 'G', 0, 'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(read.service_commands, std::vector<std::string>{"read_file"});

    // The second path leads to the same file through a ".." step. The refusal must repeat each
    // path as it was sent, not in a shortened form.
    for (const auto& path : {other_.string(), (dir_ / "sub" / ".." / "other.png").string()}) {
        const auto refused = send(app, "plugin:fs|read_file", true, Json{{"path", path}});
        ASSERT_TRUE(refused.reply.has_value());
        EXPECT_FALSE(refused.reply->ok);
        EXPECT_EQ(text_of(refused.reply), "forbidden path: " + path);
    }
}

TEST_F(ReadFile, ABadArgumentRecordIsAnErrorNotACrash) {
    FakeApp app;
    const std::string prefix = "invalid args `path` for command `read_file`: ";
    // An array body has no keys, so it gives the same error as an empty object. The access check
    // passes in each row, and the message names the command without its "plugin:fs|" prefix.
    const std::pair<Json, std::string> cases[] = {
        {Json::object(), prefix + "command read_file missing required key path"},
        {Json{{"path", 5}}, prefix + "invalid type: integer `5`, expected a string"},
        {Json::array(), prefix + "command read_file missing required key path"},
    };
    for (const auto& [body, text] : cases) {
        const auto out = send(app, "plugin:fs|read_file", true, body);
        ASSERT_TRUE(out.reply.has_value()) << body;
        EXPECT_FALSE(out.reply->ok) << body;
        EXPECT_EQ(text_of(out.reply), text) << body;
    }
}

} // namespace
