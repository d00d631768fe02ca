#include "text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
        // A middle dot beside a Latin character is a gap or a tilde misread; between Japanese
        // words and at the start of a line it is the dot itself.
        {"middle_dot_for_a_gap", {word("ように・~/.cshrc", 0, 200)}, "ように ~/.cshrc"},
        {"middle_dot_for_a_tilde",
         {word("は", 0, 20), word("~・/.login", 24, 120, false)},
         "は~/.login"},
        {"middle_dot_between_words",
         {word("ポリシー・プラグイン", 0, 200)},
         "ポリシー・プラグイン"},
        {"middle_dot_first", {word("・file", 0, 60)}, "・file"},
        // A frame's line of one pixel and the end of a separator read as bars too.
        {"frame_line_dropped",
         {word("名前", 0, 40), WordBox{"|", 50, 100, 51, 120, true}, word("Delete", 70, 130)},
         "名前 Delete"},
        {"separator_end_dropped",
         {bar(0, 100, 106), word("複製", 20, 60), word("Ctrl+D", 90, 150)},
         "複製 Ctrl+D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_words(c.words), c.expected) << c.name;
    }
}

// A word of a line for `add_shown_spaces`: its characters with their columns, and whether the
// engine put a space before it.
struct SpacedWord {
    std::vector<Glyph> glyphs;
    bool space_before = false;
};

// The words' boxes around their characters, 20 pixels high, and the line's ink under each
// character's box, or as drawn in `drawn` ('#' ink, anything else blank) from column 0.
std::string shown_spaces(const std::vector<SpacedWord>& line, const std::string& drawn = {}) {
    std::vector<WordBox> words;
    std::vector<std::vector<Glyph>> glyphs;
    InkColumns ink;
    for (const auto& spaced : line) {
        std::string text;
        for (const auto& glyph : spaced.glyphs) {
            text += glyph.text;
            ink.ink.resize(std::max(ink.ink.size(), static_cast<std::size_t>(glyph.right)));
            for (int x = glyph.left; x < glyph.right; ++x) {
                ink.ink[static_cast<std::size_t>(x)] = true;
            }
        }
        words.push_back(WordBox{text, spaced.glyphs.front().left, 100, spaced.glyphs.back().right,
                                120, spaced.space_before});
        glyphs.push_back(spaced.glyphs);
    }
    if (!drawn.empty()) {
        ink.ink.assign(drawn.size(), false);
        for (std::size_t x = 0; x < drawn.size(); ++x) {
            ink.ink[x] = drawn[x] == '#';
        }
    }
    return join_words(add_shown_spaces(words, glyphs, ink, 20));
}

TEST(AddShownSpaces, AddsTheSpacesThePictureShowsBetweenJapaneseAndLatin) {
    // Characters of 20-pixel lines: a fifth of the height, 4 columns, is a space beside a
    // Japanese letter; between Latin letters a quarter, 5 columns, and well over their usual gap;
    // after a clause mark less than 14 columns is none and 18 or more is one.
    const SpacedWord kono{{{"こ", 0, 18}, {"の", 20, 38}}};
    const SpacedWord kono_comma{{{"は", 0, 18}, {"、", 20, 26}}};
    const auto latin = [](std::string letters, int left, bool space_before = false) {
        SpacedWord word{{}, space_before};
        for (const char c : letters) {
            word.glyphs.push_back({std::string(1, c), left, left + 8});
            left += 9;
        }
        return word;
    };
    const SpacedWord byte{{{"バ", 0, 18}, {"イ", 20, 38}, {"ト", 40, 58}}};
    const auto shifted = [](SpacedWord word, int by) {
        for (auto& glyph : word.glyphs) {
            glyph.left += by;
            glyph.right += by;
        }
        return word;
    };
    // The word's characters from the `from`th on moved right, and one given a sliver of a box.
    const auto spread = [](SpacedWord word, std::size_t from, int by) {
        for (std::size_t i = from; i < word.glyphs.size(); ++i) {
            word.glyphs[i].left += by;
            word.glyphs[i].right += by;
        }
        return word;
    };
    const auto sliver = [](SpacedWord word, std::size_t which) {
        word.glyphs[which].right = word.glyphs[which].left + 1;
        return word;
    };
    struct Case {
        const char* name;
        std::vector<SpacedWord> line;
        std::string drawn;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"japanese_then_latin_across_a_gap", {kono, latin("man", 44)}, {}, "この man"},
        {"japanese_then_latin_close", {kono, latin("man", 40)}, {}, "このman"},
        {"latin_then_japanese_across_a_gap", {latin("1", 0), shifted(byte, 14)}, {}, "1 バイト"},
        {"latin_then_japanese_close", {latin("1", 0), shifted(byte, 10)}, {}, "1バイト"},
        // A clause mark stands in a wide cell of its own; the engine's reading is kept.
        {"after_a_clause_mark", {kono_comma, latin("GPG", 40)}, {}, "は、GPG"},
        {"engine_space_kept", {kono, latin("man", 39, true)}, {}, "この man"},
        // After a clause mark half the height is blank without a space and nearly all of it with
        // one: the gap decides, and between the two the engine's reading stays.
        {"no_space_after_a_mark", {kono_comma, {{{"次", 37, 55}}, true}}, {}, "は、次"},
        {"space_after_a_mark", {kono_comma, {{{"次", 45, 63}}, false}}, {}, "は、 次"},
        {"between_spaced", {kono_comma, {{{"次", 41, 59}}, true}}, {}, "は、 次"},
        {"between_unspaced", {kono_comma, {{{"次", 41, 59}}, false}}, {}, "は、次"},
        // The box of the mark may be a sliver at the edge of the next character.
        {"mark_box_a_sliver",
         {SpacedWord{{{"は", 0, 18}, {"、", 44, 45}}}, {{{"次", 45, 63}}, false}},
         std::string(18, '#') + ".." + std::string(6, '#') + std::string(19, '.') +
             std::string(18, '#'),
         "は、 次"},
        // The engine's boxes are a few columns off the ink; the ink's edges decide.
        {"box_starts_before_the_ink",
         {kono, latin("man", 41)},
         std::string(38, '#') + "......" + std::string(25, '#'),
         "この man"},
        {"box_starts_inside_the_ink",
         {kono, latin("man", 46)},
         std::string(38, '#') + "......" + std::string(30, '#'),
         "この man"},
        // Latin letters are set apart where they stand apart by far more than usual.
        {"latin_words_apart", {latin("210.4", 0), latin("kB", 51)}, {}, "210.4 kB"},
        {"latin_word_split_inside", {spread(latin("210.4kB", 0), 5, 6)}, {}, "210.4 kB"},
        // Two letters alone tell nothing about the usual gap; a sliver of a box tells nothing
        // about where a letter ends.
        {"too_few_letters", {SpacedWord{{{"N", 0, 8}, {"F", 15, 23}}}}, {}, "NF"},
        {"sliver_box",
         {sliver(spread(latin("210.4kB", 0), 5, 6), 5)},
         std::string(44, '#') + "......." + std::string(17, '#'),
         "210.4kB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_spaces(c.line, c.drawn), c.expected) << c.name;
    }
}

TEST(AddShownSpaces, KeepsWordsWhoseCharactersDoNotSpellThem) {
    // The split word keeps the line's words and boxes apart where the characters are known; a
    // word whose characters do not spell it is taken whole.
    std::vector<WordBox> words{WordBox{"210.4kB", 0, 100, 63, 120, false}};
    const std::vector<std::vector<Glyph>> glyphs{{{"2", 0, 8},
                                                  {"1", 9, 17},
                                                  {"0", 18, 26},
                                                  {".", 27, 30},
                                                  {"4", 31, 39},
                                                  {"k", 46, 54},
                                                  {"B", 55, 63}}};
    InkColumns ink;
    for (int x = 0; x < 63; ++x) {
        ink.ink.push_back(x < 39 || x >= 46);
    }
    const auto split = add_shown_spaces(words, glyphs, ink, 20);
    ASSERT_EQ(split.size(), 2U);
    EXPECT_EQ(split[0].text, "210.4");
    EXPECT_EQ(split[0].right, 39);
    EXPECT_EQ(split[1].text, "kB");
    EXPECT_EQ(split[1].left, 46);
    EXPECT_TRUE(split[1].space_before);

    words[0].text = "210.4 kB?";
    EXPECT_EQ(join_words(add_shown_spaces(words, glyphs, ink, 20)), "210.4 kB?");
    words[0].text = "210.4kB";
    EXPECT_EQ(join_words(add_shown_spaces(words, {}, ink, 20)), "210.4kB");
}

TEST(MarkBullet, TurnsAReadingOfARoundFilledDotIntoABullet) {
    // Lines 36 pixels high; a bullet's disc is 9 pixels across, with a space after it.
    const Mark disc{9, 9, 66, 10};
    struct Case {
        const char* name;
        std::vector<std::string> words;
        Mark mark;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"middle_dot_joined_to_the_word", {"・file", "が"}, disc, "• file が"},
        {"middle_dot_alone", {"・", "圧縮時は"}, disc, "• 圧縮時は"},
        {"asterisk_reading", {"*", "How", "to"}, disc, "• How to"},
        {"two_readings_of_one_mark", {"*・", "bzcat"}, disc, "• bzcat"},
        // A middle dot is far smaller; an asterisk or a quote mark is not a filled disc; a
        // quote before a bracket stands close to it.
        {"real_middle_dot", {"・file"}, Mark{4, 4, 14, 10}, "・file"},
        {"real_asterisk", {"*", "note"}, Mark{9, 9, 30, 10}, "* note"},
        {"oblong_mark", {"*", "note"}, Mark{9, 4, 36, 10}, "* note"},
        {"no_space_after", {"*[-\""}, Mark{9, 9, 66, 2}, "*[-\""},
        {"other_first_word", {"file", "・"}, disc, "file ・"},
    };
    for (const auto& c : cases) {
        std::vector<WordBox> words;
        int left = 0;
        for (const auto& text : c.words) {
            words.push_back(WordBox{text, left, 100, left + 30, 136, text != c.words.front()});
            left += 40;
        }
        mark_bullet(words, c.mark, 36);
        EXPECT_EQ(join_words(words), c.expected) << c.name;
    }
}

TEST(LooksLikeFullStop, TakesASmallDotOnTheBaselineOnly) {
    // Lines 36 pixels high; the letter after the mark is an x-height letter from row 12 to 30.
    const InkBlob letter{20, 34, 12, 30};
    const std::vector<std::pair<InkBlob, bool>> cases{
        {{10, 15, 25, 30}, true},  // a full stop, 5 pixels across
        {{10, 13, 27, 30}, true},  // a small one, 3 pixels across
        {{10, 12, 28, 30}, false}, // a speck of noise
        {{10, 15, 12, 17}, false}, // a dot at the top, as of a quote or a colon's upper dot
        {{10, 15, 24, 34}, false}, // a comma reaching below the baseline
        {{10, 22, 25, 30}, false}, // a dash, wider than high
        {{10, 15, 14, 30}, false}, // a bar as high as the letter
    };
    for (const auto& [blob, expected] : cases) {
        EXPECT_EQ(looks_like_full_stop(blob, letter, 36), expected)
            << blob.left << "-" << blob.right << "," << blob.top << "-" << blob.bottom;
    }
}

} // namespace
} // namespace winrt::tess
