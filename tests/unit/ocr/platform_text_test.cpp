/*
 * Checks the conversion between UTF-8 text and the platform's UTF-16 strings. Well-formed texts go
 * to a handle and back, while malformed ones are fed in from one side and compared with the
 * replacement characters that come out. Empty text and the null handle count as the same value in
 * both directions.
 */
#include "ocr/platform_text.h"

#include <gtest/gtest.h>

namespace {

using scribolt::ocr::from_platform_string;
using scribolt::ocr::to_platform_string;

TEST(PlatformText, RoundTripsEveryPlane) {
    for (std::string text : {"/home/user/a.png", "/tmp/写真 1.png",
                             "\xF0\x9D\x84\x9E music \xF0\x9F\x98\x80", "a\r\nb\tc\"d\\"}) {
        SCOPED_TRACE(text);
        auto s = to_platform_string(text);
        ASSERT_TRUE(s);
        EXPECT_EQ(from_platform_string(s->get()), text);
    }
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits are 0x3D and its lower ten 0x200, which
    // gives D83D and DE00.
    auto astral = to_platform_string("\xF0\x9F\x98\x80");
    ASSERT_TRUE(astral);
    EXPECT_EQ(astral->view(), u"\xD83D\xDE00") << "one character above U+FFFF is a surrogate pair";
}

TEST(PlatformText, EmptyTextIsTheNullHandle) {
    auto s = to_platform_string("");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->get(), nullptr);
    EXPECT_EQ(from_platform_string(nullptr), "");
}

TEST(PlatformText, UndecodableUnitsBecomeReplacementCharacters) {
    const struct {
        const char* name;
        std::u16string units;
        std::string text;
    } cases[] = {
        {"lone high surrogate", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"lone low surrogate", u"\xDE00z", "\xEF\xBF\xBDz"},
        {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(from_platform_string(winrt::HString::from(c.units).get()), c.text);
    }
    // The literal is cut in two because a hex escape takes every hex digit after it, so the b
    // would join the FF.
    auto bad = to_platform_string("a\xFF"
                                  "b");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->view(), u"a\uFFFDb");
}

} // namespace
