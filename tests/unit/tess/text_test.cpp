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

TEST(TidySpaces, LeavesInvalidUtf8Alone) {
    // A stray continuation byte or a cut sequence is no CJK character and keeps its space.
    EXPECT_EQ(tidy_spaces("\x80 日"), "\x80 日");
    EXPECT_EQ(tidy_spaces("日 \xE6\x97"), "日 \xE6\x97");
}

} // namespace
} // namespace winrt::tess
