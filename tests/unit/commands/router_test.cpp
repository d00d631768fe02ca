#include "reply_probe.h"

#include "router.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CommandRouter, OnlyTheExactNameStartsTheCommand) {
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"extract_text", true},
        {"Extract_text", false},
        {"EXTRACT_TEXT", false},
        {"extract_text ", false},
        {" extract_text", false},
        {"extract_tex", false},
        {"extract_text_more", false},
        {std::string("extract_text\0", 13), false},
        {"", false},
        {"plugin:fs|read_file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.name + "]");
        test::ReplyProbe probe;
        shell::Invoke call;
        call.command = c.name;
        call.reply = probe.channel();
        // The shell keeps a copy of the channel, to reject the call itself when it is refused.
        shell::ReplyChannel shell_copy = call.reply;
        EXPECT_EQ(scribolt::command_router(std::move(call)), c.taken);
        if (c.taken) {
            // The task answers; with no argument record it is the missing-key reply.
            EXPECT_EQ(test::describe(probe.wait()),
                      "error invalid args `filePath` for command `extract_text`: command "
                      "extract_text missing required key filePath");
        } else {
            EXPECT_FALSE(shell_copy.answered()) << "the router never answers a call it refuses";
        }
    }
}

TEST(CommandRouter, ReturnsBeforeTheTaskEnds) {
    // The call is taken by a task on the worker pool: the router returns on its own thread,
    // and the answer arrives later on another.
    test::ReplyProbe probe;
    shell::Invoke call;
    call.command = "extract_text";
    call.body = shell::Json{{"filePath", "/nonexistent/x.png"}};
    std::thread::id replying;
    call.reply = shell::ReplyChannel([&replying, inner = probe.channel()](shell::InvokeResponse r) {
        replying = std::this_thread::get_id();
        inner.resolve(std::move(r));
    });
    ASSERT_TRUE(scribolt::command_router(std::move(call)));
    ASSERT_TRUE(probe.wait());
    EXPECT_NE(replying, std::this_thread::get_id());
    EXPECT_EQ(probe.answers(), 1);
}

} // namespace
