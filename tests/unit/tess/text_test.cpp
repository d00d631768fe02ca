#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace winrt::tess {
namespace {

TEST(TidySpaces, JoinsCjkAndKeepsOtherSpaces) {
    const std::vector<std::pair<std::string, std::string>> cases{
        // Japanese characters that the engine separated become one word.
        {"日 本 語", "日本語"},
        {"ひ ら が な と カ タ カ ナ", "ひらがなとカタカナ"},
        {"ﾊﾝｶｸ ｶﾅ", "ﾊﾝｶｸｶﾅ"},
        // English words stay apart, with one space between them.
        {"plain English words", "plain English words"},
        {"wide   gaps  shrink", "wide gaps shrink"},
        // A space between Japanese and Latin text is a real gap.
        {"GNU 版 xargs の 使用法", "GNU 版 xargs の使用法"},
        {"版 1.2", "版 1.2"},
        // Full-width punctuation joins what comes before it; after the end of a clause the
        // gap the engine saw stays.
        {"日本 。", "日本。"},
        {"（ 設定 ）", "（設定）"},
        {"説明 、 標準", "説明、 標準"},
        {"終わり。 次", "終わり。 次"},
        {"ＡＢＣ ＤＥＦ", "ＡＢＣＤＥＦ"},
        // Korean separates its words with spaces.
        {"한국어 문장", "한국어 문장"},
        // Characters outside the Basic Multilingual Plane are CJK too.
        {"𠮷 野 家", "𠮷野家"},
        // Spaces at the ends go; an empty or blank line becomes empty.
        {"  前後  ", "前後"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(tidy_spaces(line), expected) << line;
    }
}

TEST(TidySpaces, RepairsInvalidUtf8AndKeepsItsSpace) {
    // The line is decoded by the platform's one codec, which turns a stray continuation byte or
    // a cut sequence into U+FFFD, as the web view would show it anyway. The replacement is no
    // CJK character, so the space beside it stays.
    EXPECT_EQ(tidy_spaces("\x80 日"), "\uFFFD 日");
    EXPECT_EQ(tidy_spaces("日 \xE6\x97"), "日 \uFFFD");
    EXPECT_EQ(tidy_spaces("日 \xE6\x97 本"), "日 \uFFFD 本");
}

TEST(ContainsUnspacedCjk, FindsJapaneseAnywhereAndNothingInOtherText) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"文字列に", true},     {"(POSIX.2) の", true}, {"し、", true},      {"、", true},
        {"UNIX V6", false},     {"한국어", false},      {"\xE6\x97", false}, {"", false},
        {"Ctrl+Shift+D", false}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(contains_unspaced_cjk(text), expected) << text;
    }
}

WordBox word(std::string text, int left, int right, bool space_before = true) {
    return WordBox{std::move(text), left, 100, right, 120, space_before};
}

// A vertical bar from `top` to `bottom`.
WordBox bar(int left, int top, int bottom) {
    return WordBox{"|", left, top, left + 4, bottom, true};
}

TEST(JoinWords, KeepsSpacesAcrossWideGapsOnly) {
    struct Case {
        const char* name;
        std::vector<WordBox> words;
        std::string expected;
    };
    // Every word is 20 pixels high, so a gap of 10 pixels or more is a space on the page.
    const std::vector<Case> cases{
        {"cjk_close_joined", {word("設定", 0, 40), word("画面", 44, 84)}, "設定画面"},
        {"cjk_columns_apart", {word("設定", 0, 40), word("ポリシー", 70, 150)}, "設定 ポリシー"},
        {"cjk_half_height_gap", {word("取得元", 0, 60), word("リスト", 70, 130)}, "取得元 リスト"},
        {"cjk_just_under_half", {word("取得元", 0, 60), word("リスト", 69, 129)}, "取得元リスト"},
        {"latin_close_spaced", {word("plain", 0, 50), word("text", 56, 96)}, "plain text"},
        {"mixed_spaced", {word("GNU", 0, 30), word("版", 36, 56)}, "GNU 版"},
        {"no_space_kept_out",
         {word("です", 0, 40), word("。", 41, 60, false), word("次", 64, 84)},
         "です。 次"},
        {"cjk_after_unspaced_punctuation",
         {word("画", 0, 20), word("「面", 21, 60, false)},
         "画「面"},
        {"no_space_even_when_wide", {word("abc", 0, 30), word("def", 80, 110, false)}, "abcdef"},
        {"empty", {}, ""},
        // A bar 30 pixels high beside 20-pixel words is the edge of a field.
        {"field_edges_dropped",
         {word("説明:", 0, 50), bar(60, 95, 125), word("Generic", 70, 140), bar(150, 95, 125)},
         "説明: Generic"},
        {"text_bar_kept", {word("ls", 0, 20), bar(26, 98, 122), word("sort", 36, 76)}, "ls | sort"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_words(c.words), c.expected) << c.name;
    }
}

} // namespace
} // namespace winrt::tess
