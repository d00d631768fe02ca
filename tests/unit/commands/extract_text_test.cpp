/*
 * Drives the extract_text command against a fake recognition engine and checks the reply text a
 * caller would get. Most tests call the command directly on the test thread; the last sends many
 * calls through the router and waits for each probe. A shared log counts what the fakes were asked
 * to create and destroy, which shows how far a call got.
 */
#include "../winrt/temp_dir.h"
#include "fakes.h"
#include "reply_probe.h"

#include "extract_text.h"
#include "ocr/activation_cache.h"
#include "router.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::Json;

// The activation cache can outlast one test, so it is cleared on both sides: a factory cached from
// one test's fake engine must not serve the next.
class ExtractText : public ::testing::Test {
protected:
    void SetUp() override { scribolt::ocr::clear_activation_cache(); }
    void TearDown() override { scribolt::ocr::clear_activation_cache(); }

    // Runs the command on this thread and gives its one reply.
    static std::string run(shell::Payload body) {
        test::ReplyProbe probe;
        shell::Invoke call;
        call.command = "extract_text";
        call.body = std::move(body);
        call.reply = probe.channel();
        scribolt::extract_text_command(std::move(call));
        // No router or task stands between, so the reply must be there when the command returns.
        // The zero wait below only fetches it.
        EXPECT_EQ(probe.answers(), 1);
        return test::describe(probe.wait(std::chrono::seconds(0)));
    }

    std::shared_ptr<fakes::Log> log_ = std::make_shared<fakes::Log>();
    test::TempDir dir_;
};

TEST_F(ExtractText, ArgumentErrorsAreRepliedWithoutTouchingThePlatform) {
    auto engine = fakes::register_engine(log_, {});
    const std::string prefix = "error invalid args `filePath` for command `extract_text`: ";
    EXPECT_EQ(run(Json::object()), prefix + "command extract_text missing required key filePath");
    EXPECT_EQ(run(shell::Bytes{1, 2, 3}),
              prefix + "command extract_text expected a value for key filePath but the IPC call "
                       "used a bytes payload");
    EXPECT_EQ(run(Json{{"filePath", nullptr}}),
              prefix + "invalid type: unit value, expected a string");
    EXPECT_EQ(run(Json{{"filePath", 5}}), prefix + "invalid type: integer `5`, expected a string");
    // Four refused calls and no activation: the argument is read before any platform object is
    // requested.
    EXPECT_EQ(log_->activations, 0);
}

TEST_F(ExtractText, PlatformErrorsArePrefixedDebugForms) {
    auto engine = fakes::register_engine(log_, {});
    EXPECT_EQ(run(Json{{"filePath", (dir_.path() / "missing.png").string()}}),
              "error Failed to extract text: Error { code: HRESULT(0x80070002), message: \"The "
              "system cannot find the file specified.\" }");
    // This file exists but holds no picture, so the call gets past the missing-file error above
    // and fails with a different code.
    EXPECT_EQ(run(Json{{"filePath", dir_.write("fake.png", "not a picture")}}),
              "error Failed to extract text: Error { code: HRESULT(0x88982F50), message: \"The "
              "component cannot be found.\" }");
    // Both calls fail before recognition, so neither may create an engine.
    EXPECT_EQ(log_->engines_created, 0);
}

TEST_F(ExtractText, RecognisedTextIsTheSuccessValue) {
    fakes::EngineOptions options;
    // The text holds quotes, a line break and a character that takes two UTF-16 units. The reply
    // must carry that pair as one four-byte UTF-8 sequence.
    options.text = [](winrt::ISoftwareBitmap*) {
        return std::u16string(u"line \"one\"\n\U0001F600");
    };
    auto engine = fakes::register_engine(log_, options);
    EXPECT_EQ(run(Json{{"filePath", dir_.write("a.bmp", fakes::bmp(2, 2))}}),
              "ok line \"one\"\n\xF0\x9F\x98\x80");
}

// Many calls at once through the router, each on its own picture: every call is answered
// exactly once, with the text of its own picture.
TEST_F(ExtractText, ConcurrentCallsEachGetTheirOwnReply) {
    fakes::EngineOptions options;
    // The text depends on the bitmap's width, so a reply shows which picture it came from.
    options.text = [](winrt::ISoftwareBitmap* bitmap) {
        std::int32_t width = 0;
        bitmap->get_PixelWidth(&width);
        const std::string s = "width " + std::to_string(width);
        return std::u16string(s.begin(), s.end());
    };
    auto engine = fakes::register_engine(log_, options);
    for (int count : {2, 50}) {
        SCOPED_TRACE(count);
        // Each element is constructed on its own. Copies of one probe would share a state and mix
        // up the answers.
        std::vector<test::ReplyProbe> probes(count);
        for (int i = 0; i < count; ++i) {
            shell::Invoke call;
            call.command = "extract_text";
            // Widths start at 1, so no picture is empty and no two calls of a round share a width.
            const auto width = static_cast<std::uint32_t>(i + 1);
            call.body = Json{
                {"filePath", dir_.write("p" + std::to_string(i) + ".bmp", fakes::bmp(width, 3))}};
            call.reply = probes[i].channel();
            ASSERT_TRUE(scribolt::command_router(std::move(call)));
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(test::describe(probes[i].wait()), "ok width " + std::to_string(i + 1));
        }
        // Counted only after every call has replied, which gives a second answer to an early call
        // time to show.
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(probes[i].answers(), 1);
        }
    }
    // Calls that raced to fill the cache released their own factory; one stays cached.
    EXPECT_GE(log_->activations, 1);
    // For example, three racing calls make 3 activations, and 2 factories must be gone.
    EXPECT_EQ(log_->factories_destroyed, log_->activations - 1);
}

} // namespace
