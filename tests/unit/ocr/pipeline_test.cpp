/*
 * Runs recognize_file on files in a temporary folder, with the OCR engine replaced by a fake, and
 * compares the outcome as one string. A test registers the fake engine, writes a file and makes
 * the call; the registration has to stay in scope until the call is done. The fakes share a log of
 * activations and destroyed objects, which shows how far a call got and what it released.
 */
#include "../winrt/temp_dir.h"
#include "fakes.h"

#include "ocr/activation_cache.h"
#include "ocr/recognize.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;
using scribolt::ocr::clear_activation_cache;
using scribolt::ocr::debug_form;
using scribolt::ocr::recognize_file;

// Expected when a step succeeds but delivers no object, so there is no failing code to report.
const std::string empty_marker =
    "Error { code: HRESULT(0x00000000), message: \"The operation completed successfully.\" }";

class Pipeline : public ::testing::Test {
protected:
    // An agile factory left by another test would answer with that test's options and log.
    void SetUp() override { clear_activation_cache(); }
    void TearDown() override { clear_activation_cache(); }

    // The outcome as the reply would carry it: the text, or the error's debug form.
    static std::string outcome(const std::string& path) {
        // The prefix keeps recognised text from being mistaken for an error's debug form.
        auto result = recognize_file(path);
        return result ? "text: " + *result : debug_form(result.error());
    }

    std::shared_ptr<fakes::Log> log_ = std::make_shared<fakes::Log>();
    test::TempDir dir_;
};

// Turns the decoded bitmap's size into the recognised text, so a test can see what reached the
// engine: a 3 by 2 image reads "3x2". Copying char by char into UTF-16 works because the string is
// pure ASCII.
std::u16string size_text(ISoftwareBitmap* bitmap) {
    std::int32_t w = 0, h = 0;
    bitmap->get_PixelWidth(&w);
    bitmap->get_PixelHeight(&h);
    const std::string s = std::to_string(w) + "x" + std::to_string(h);
    return std::u16string(s.begin(), s.end());
}

// The relative path shares its code, 0x80070057, with the refusal in RecogniserRefusalIsTheReply
// but has a message of its own, so the text is not simply looked up from the code.
TEST_F(Pipeline, FileErrorsStopBeforeTheEngine) {
    auto engine = fakes::register_engine(log_, {});
    const struct {
        std::string path;
        std::string form;
    } cases[] = {
        {(dir_.path() / "missing.png").string(),
         "Error { code: HRESULT(0x80070002), message: \"The system cannot find the file "
         "specified.\" }"},
        {(dir_.path() / "gone" / "missing.png").string(),
         "Error { code: HRESULT(0x80070003), message: \"The system cannot find the path "
         "specified.\" }"},
        {"relative.png",
         "Error { code: HRESULT(0x80070057), message: \"The path is not an absolute path.\" }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(outcome(c.path), c.form);
    }
    // The fake was registered throughout, so zero means that the engine class was not even asked
    // for.
    EXPECT_EQ(log_->activations, 0);
}

TEST_F(Pipeline, TextFileNamedPngFailsInTheDecoderAndNoEngineIsMade) {
    auto engine = fakes::register_engine(log_, {});
    const std::string path = dir_.write("notes.png", "shopping list: eggs, milk\n");
    EXPECT_EQ(outcome(path),
              "Error { code: HRESULT(0x88982F50), message: \"The component cannot be found.\" }");
    EXPECT_EQ(log_->activations, 0);
    EXPECT_EQ(log_->engines_created, 0);
}

TEST_F(Pipeline, FormatComesFromTheContentNotTheName) {
    fakes::EngineOptions options;
    options.text = size_text;
    auto engine = fakes::register_engine(log_, options);
    // The expected 8x6 is the size of this fixture image.
    const std::string png = test::read_file(std::string(SCRIBOLT_FIXTURES) + "/pattern.png");
    EXPECT_EQ(outcome(dir_.write("really-a-png.jpg", png)), "text: 8x6");
    EXPECT_EQ(outcome(dir_.write("no-extension", png)), "text: 8x6");
}

// These characters take two units in UTF-16 and four bytes in UTF-8: U+1D11E goes in as D834 DD1E
// and must come out as F0 9D 84 9E. Converting the units one at a time would break them.
TEST_F(Pipeline, TextBeyondTheBasicPlaneArrivesIntact) {
    fakes::EngineOptions options;
    options.text = [](ISoftwareBitmap*) {
        return std::u16string(u"\U0001D11E clef \U0001F600 \U00020B9F\n二行目");
    };
    auto engine = fakes::register_engine(log_, options);
    EXPECT_EQ(outcome(dir_.write("a.bmp", fakes::bmp(4, 4))),
              "text: \xF0\x9D\x84\x9E clef \xF0\x9F\x98\x80 \xF0\xA0\xAE\x9F\n二行目");
}

TEST_F(Pipeline, MissingObjectsAreTheEmptyMarker) {
    const struct {
        const char* name;
        fakes::EngineOptions options;
    } cases[] = {
        {"no language for the user's profile", {.null_engine = true}},
        {"recognition gives no result", {.null_result = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These factories are agile and carry their options, so without this the second case would
        // meet the first one's factory.
        clear_activation_cache();
        auto engine = fakes::register_engine(log_, c.options);
        EXPECT_EQ(outcome(dir_.write("a.bmp", fakes::bmp(4, 4))), empty_marker);
    }
    // The cases above may have left a decoder factory in the cache, which would be used in place
    // of the null class.
    clear_activation_cache();
    auto null_class = fakes::register_null_class(u"Windows.Graphics.Imaging.BitmapDecoder");
    EXPECT_EQ(outcome(dir_.write("a.bmp", fakes::bmp(4, 4))), empty_marker);
}

TEST_F(Pipeline, RecogniserRefusalIsTheReply) {
    fakes::EngineOptions options;
    options.recognize_error = E_INVALIDARG;
    auto engine = fakes::register_engine(log_, options);
    EXPECT_EQ(outcome(dir_.write("a.bmp", fakes::bmp(4, 4))),
              "Error { code: HRESULT(0x80070057), message: \"The parameter is incorrect.\" }");
    EXPECT_EQ(log_->released, std::vector<std::string>{"engine"})
        << "the engine is released on the failure path too";
}

// The log is not reset between the two halves. The agile factory adds one destruction when the
// cache is cleared, and the plain one brings the count to 2 with no clearing.
TEST_F(Pipeline, NothingButTheCachedFactoriesOutlivesACall) {
    fakes::EngineOptions agile;
    agile.text = size_text;
    {
        // The inner scope ends this registration before the second fake takes the same class name.
        auto engine = fakes::register_engine(log_, agile);
        EXPECT_EQ(outcome(dir_.write("a.bmp", fakes::bmp(3, 2))), "text: 3x2");
        EXPECT_EQ(log_->released, std::vector<std::string>{"engine"});
        EXPECT_EQ(log_->factories_destroyed, 0);
        clear_activation_cache();
        EXPECT_EQ(log_->factories_destroyed, 1);
    }
    fakes::EngineOptions plain = agile;
    plain.agile = false;
    auto engine = fakes::register_engine(log_, plain);
    EXPECT_EQ(outcome(dir_.write("b.bmp", fakes::bmp(5, 1))), "text: 5x1");
    EXPECT_EQ(log_->factories_destroyed, 2) << "a factory that is not agile is not kept";
}

} // namespace
