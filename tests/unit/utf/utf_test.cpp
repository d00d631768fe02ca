// The codec's replacement rule: one U+FFFD for every maximal subpart of an ill-formed sequence,
// one for every unpaired surrogate.
#include "utf/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

const Case kDecoding[] = {
    {"empty", "", u""},
    {"ascii with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", u"é日\U0001F600"},
    {"the highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"stray continuation bytes", "a\x80\xBFz", u"a\uFFFD\uFFFDz"},
    {"bytes that never start a sequence", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    // A sequence cut short is one part, however many of its bytes came.
    {"three-byte sequence cut short", "a\xE6\x97z", u"a\uFFFDz"},
    {"four-byte sequence cut short at the end", "\xF0\x9F\x98", u"\uFFFD"},
    {"cut short by a new lead", "\xE6\x97\xE6\x97\xA5", u"\uFFFD日"},
    // A second byte that no well-formed sequence has after its lead ends the part at the lead.
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    // The example that the Unicode Standard gives for the rule.
    {"mixed parts", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
};

TEST(Utf, DecodingReplacesEachMaximalIllFormedPart) {
    for (const Case& c : kDecoding) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf::to_utf16(c.utf8), c.utf16);
        // Written into a buffer of exactly one unit per byte, which is all the room the callers
        // that fill a preallocated string give it.
        std::vector<char16_t> exact(c.utf8.size());
        const std::size_t written = utf::to_utf16(c.utf8, exact.data());
        EXPECT_EQ(std::u16string(exact.data(), written), c.utf16);
        // Repairing UTF-8 in place gives what decoding and encoding it again gives.
        EXPECT_EQ(utf::valid_utf8(c.utf8), utf::to_utf8(c.utf16));
    }
}

TEST(Utf, EncodingReplacesUnpairedSurrogates) {
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
        bool strict; // whether the strict form succeeds
    } cases[] = {
        {"empty", u"", "", true},
        {"pair", u"a\xD83D\xDE00", "a\xF0\x9F\x98\x80", true},
        {"lone lead at the end", u"a\xD83D", "a\xEF\xBF\xBD", false},
        {"lone trail", u"\xDE00z", "\xEF\xBF\xBDz", false},
        {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"lead before a non-trail", u"\xD83Dx", "\xEF\xBF\xBDx", false},
        {"basic plane edges", u"\u0080\u07FF\u0800\uFFFF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf::to_utf8(c.utf16), c.utf8);
        const auto strict = utf::to_utf8_strict(c.utf16);
        ASSERT_EQ(strict.has_value(), c.strict);
        if (strict) {
            EXPECT_EQ(*strict, c.utf8);
        }
    }
}

} // namespace
