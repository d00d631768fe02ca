/*
 * Runs recognize_file on real files and compares either the text it reads or the debug form of its
 * error. The files are fixtures, or bare headers built byte by byte in a temporary directory. Each
 * test sets the locale variables first; they belong to the process and stay set afterwards, so a
 * new test must not count on what an earlier one left.
 */
#include "../winrt/temp_dir.h"

#include "ocr/recognize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using scribolt::ocr::debug_form;
using scribolt::ocr::recognize_file;

std::string fixture(const char* name) {
    return std::string(SCRIBOLT_FIXTURES) + "/" + name;
}

// The recogniser takes its languages from the locale variables at each call.
void use_locale(const char* language, const char* lang) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANGUAGE", language, 1);
    ::setenv("LANG", lang, 1);
}

// Drops spaces and line feeds so that a comparison looks at the characters alone: "a b\nc" becomes
// "abc". Other white space is kept.
std::string squeeze(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') {
            out += c;
        }
    }
    return out;
}

TEST(Recognition, RenderedLinesAreRead) {
    const struct {
        const char* file;
        const char* language;
        const char* lang;
        std::string expected; // without spaces and line breaks
    } cases[] = {
        {"english.png", "en", "en_US.UTF-8", "Scriboltreadstext"},
        {"japanese.png", "ja", "ja_JP.UTF-8", "日本語の文字を読み取ります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        use_locale(c.language, c.lang);
        auto text = recognize_file(fixture(c.file));
        ASSERT_TRUE(text) << debug_form(text.error());
        EXPECT_EQ(squeeze(*text), c.expected) << *text;
    }
}

TEST(Recognition, PictureWithoutTextGivesEmptyText) {
    use_locale("en", "en_US.UTF-8");
    auto text = recognize_file(fixture("blank.png"));
    ASSERT_TRUE(text) << debug_form(text.error());
    EXPECT_EQ(*text, "");
}

TEST(Recognition, NoInstalledLanguageForTheProfileIsTheEmptyMarker) {
    use_locale("xx", "xx_XX.UTF-8");
    auto text = recognize_file(fixture("english.png"));
    ASSERT_FALSE(text);
    EXPECT_EQ(debug_form(text.error()),
              "Error { code: HRESULT(0x00000000), message: \"The operation completed "
              "successfully.\" }");
}

// PNG integers are stored high byte first: 16384 is 0x4000 and becomes 00 00 40 00.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// GIF sizes take two bytes, low byte first: 20000 is 0x4E20 and becomes 20 4E. Bits above the
// sixteenth are dropped.
std::string le16(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

TEST(Recognition, HostileFilesAreAnsweredFromTheirHeaders) {
    // Each file is a header without pixel data: decoding any of them would fail differently, so
    // the replies show that the limits were decided before decoding.
    test::TempDir dir;
    // The five bytes after the sizes are given a length because they hold zeros, at which a string
    // made from a bare literal would end. With the two four-byte sizes they fill the 13 bytes that
    // the chunk announces.
    const std::string png_16384 = dir.write(
        "tall.png", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(16384) +
                        be32(16384) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0));
    // The screen is 1 by 1 while the frame claims 20000 by 20000, so a check of the screen's size
    // alone would let it through.
    const std::string gif_huge_frame = dir.write(
        "frame.gif", "GIF89a" + le16(1) + le16(1) + std::string("\0\0\0", 3) + "," + le16(0) +
                         le16(0) + le16(20000) + le16(20000) + std::string("\0\x02\x04", 3));
    // The name on disk holds the raw byte 0xFF; the last case asks for it with U+FFFD in that
    // place, a path at which no file exists.
    const std::string not_utf8 = dir.write("scan-\xff.png", "x");
    const std::string refused =
        "Error { code: HRESULT(0x80070057), message: \"The parameter is incorrect.\" }";
    const struct {
        const char* name;
        const char* language;
        std::string path;
        std::string form;
    } cases[] = {
        {"wider and taller than the recogniser takes", "en", png_16384, refused},
        {"a GIF whose first frame is larger than memory allows", "en", gif_huge_frame,
         "Error { code: HRESULT(0x88982F51), message: \"The bitmap size is outside the valid "
         "range.\" }"},
        {"no language: the engine step still comes first", "xx", png_16384,
         "Error { code: HRESULT(0x00000000), message: \"The operation completed successfully.\" "
         "}"},
        {"a name that is not UTF-8, as the page receives it", "en",
         (dir.path() / "scan-\xEF\xBF\xBD.png").string(),
         "Error { code: HRESULT(0x80070459), message: \"The file's name is not valid UTF-8, so it "
         "cannot be represented in the path given.\" }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The language is compared as a std::string because == on two char pointers would compare
        // addresses.
        use_locale(c.language, c.language == std::string("en") ? "en_US.UTF-8" : "xx_XX.UTF-8");
        auto text = recognize_file(c.path);
        ASSERT_FALSE(text);
        EXPECT_EQ(debug_form(text.error()), c.form);
    }
}

} // namespace
