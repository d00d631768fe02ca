/*
 * Pins down how the layer's strings represent length, termination and ownership. Platform strings
 * are created directly or by filling a preallocated buffer and promoting it, and both ways turn
 * empty text into the null handle. The UTF-8 and UTF-16 conversions are checked on malformed
 * input, and BSTR on its stored length.
 */
#include "winrt/bstr.h"
#include "winrt/hstring.h"

#include <gtest/gtest.h>

namespace {

using namespace winrt;

TEST(PlatformString, EmptyTextIsTheNullHandle) {
    // Starts as a non-null junk value, so the null checked below can only have been written by the
    // call.
    HSTRING s = reinterpret_cast<HSTRING>(0x1);
    ASSERT_EQ(WindowsCreateString(u"", 0, &s), S_OK);
    EXPECT_EQ(s, nullptr);
    std::uint32_t length = 99;
    const char16_t* units = WindowsGetStringRawBuffer(nullptr, &length);
    EXPECT_EQ(length, 0u);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units[0], u'\0');
}

TEST(PlatformString, CopiesAreSharedAndTerminated) {
    // The length 5 is given explicitly because a view built from the literal alone would stop at
    // the inner zero, after 3 units.
    HString a = HString::from(std::u16string_view(u"abc\0d", 5));
    EXPECT_EQ(a.view(), std::u16string_view(u"abc\0d", 5)) << "an inner zero unit is kept";
    EXPECT_EQ(WindowsGetStringRawBuffer(a.get(), nullptr)[5], u'\0');
    HString b = a;
    EXPECT_EQ(b.get(), a.get()) << "duplicating takes a reference, it does not copy";
    a.reset();
    EXPECT_EQ(b.view(), std::u16string_view(u"abc\0d", 5));
}

TEST(PlatformString, PreallocatedBufferMayShrinkOnPromotion) {
    char16_t* units = nullptr;
    HSTRING_BUFFER buffer = nullptr;
    ASSERT_EQ(WindowsPreallocateStringBuffer(8, &units, &buffer), S_OK);
    units[0] = u'h';
    units[1] = u'i';
    units[2] = u'!';
    HString s;
    // Of 8 reserved units 3 are written and 2 promoted, so the terminator has to replace the '!'
    // at index 2.
    ASSERT_EQ(WindowsPromoteStringBuffer(buffer, 2, s.put()), S_OK);
    EXPECT_EQ(s.view(), u"hi");
    EXPECT_EQ(WindowsGetStringRawBuffer(s.get(), nullptr)[2], u'\0');

    ASSERT_EQ(WindowsPreallocateStringBuffer(4, &units, &buffer), S_OK);
    HString too_long;
    // A refused promotion leaves the buffer with the caller: the same one is promoted again below,
    // with length 0.
    EXPECT_EQ(WindowsPromoteStringBuffer(buffer, 5, too_long.put()), E_INVALIDARG);
    HString none;
    EXPECT_EQ(WindowsPromoteStringBuffer(buffer, 0, none.put()), S_OK);
    EXPECT_EQ(none.get(), nullptr);

    EXPECT_EQ(WindowsPreallocateStringBuffer(0, &units, &buffer), E_INVALIDARG);
}

TEST(PlatformString, LayerConversionsReplaceWhatCannotBeDecoded) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", "path/a.png", u"path/a.png"},
        {"two and three bytes", "é日", u"é日"},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence", "a\xE6\x97", u"a\uFFFD"},
        {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        // No well-formed sequence goes on from "ED" with "A0", so each byte is its own ill-formed
        // part and gets its own U+FFFD, as the web view's decoder gives it.
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16);
    }
    std::string out;
    // The strict form reports an unpaired surrogate as failure, while the other form writes EF BF
    // BD, the UTF-8 of U+FFFD, for each one and keeps the text around it.
    EXPECT_FALSE(utf16_to_utf8_strict(u"a\xD800", out));
    EXPECT_EQ(utf16_to_utf8(u"a\xD800z\xDC00"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(Bstr, KeepsItsLength) {
    BSTR s = SysAllocStringLen(u"text", 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 4u);
    EXPECT_EQ(bstr_view(s), u"text");
    EXPECT_EQ(s[4], u'\0');
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

} // namespace
