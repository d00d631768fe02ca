#include "ocr/recognize.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
