#include "engine.h"
#include "fixtures.h"
#include "languages.h"
#include "outlines.h"
#include "reading_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace winrt::tess {
namespace {

using testing_support::fixture;

bool installed(const std::string& code) {
    return language_installed(tessdata_directory(), code);
}

struct LineCase {
    const char* fixture;
    std::vector<std::string> languages;
    const char* expected;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.fixture;
}

class RecognizesRenderedLine : public testing::TestWithParam<LineCase> {};

TEST_P(RecognizesRenderedLine, GivesTheLineAsText) {
    const auto& c = GetParam();
    for (const auto& language : c.languages) {
        if (!installed(language)) {
            GTEST_SKIP() << "language data " << language << " is not installed";
        }
    }
    const auto text = recognize(fixture(c.fixture), c.languages);
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecognizesRenderedLine,
    testing::Values(
        LineCase{"en_line", {"eng"}, "The quick brown fox jumps over the lazy dog"},
        LineCase{"en_line", {"jpn", "eng"}, "The quick brown fox jumps over the lazy dog"},
        // Japanese comes back without the spaces the engine puts between its characters.
        LineCase{"ja_line", {"jpn", "eng"}, "日本語の文字を読み取ります"},
        // In Japanese text the spaces around Latin words, the full stop before a file's
        // extension and a list item's bullet are read from the picture where the engine's
        // reading leaves them out or reads the bullet as a middle dot.
        LineCase{"ja_spaced_line", {"jpn", "eng"}, "この man ページは 1 バイト単位で読む"},
        LineCase{"ja_stop_line", {"jpn", "eng"}, "拡張子 .tar として置き換える"},
        LineCase{"ja_bullet_line", {"jpn", "eng"}, "• 圧縮時は .xz を付ける"},
        // Light on dark is inverted before recognition.
        LineCase{"dark_line", {"eng"}, "Light text on a dark screen"},
        // Text 9 pixels high is scaled up before recognition.
        LineCase{"small_line", {"eng"}, "Settings saved to your home folder"}),
    [](const auto& case_info) {
        return std::string(case_info.param.fixture) + "_" +
               std::to_string(case_info.param.languages.size());
    });

TEST(Recognize, PageReadInChunksKeepsEveryLineInOrder) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    // The page has more lines than are read on one engine, so that its chunks and their
    // joining are exercised.
    const Image page = fixture("page");
    std::string expected;
    for (int n = 1; n <= 24; ++n) {
        expected +=
            (n > 1 ? "\n" : "") + ("Line " + std::to_string(n)) + " of a page read in bands";
    }
    const auto text = recognize(page, {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, expected);
}

TEST(Recognize, SideBySideColumnsAreReadOneAfterTheOther) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    // The columns' lines share rows; read in rows, each line of text would be followed by the
    // line beside it in the other column, and the left column's short last line would go with
    // the right column's.
    std::string expected;
    for (const std::string side : {"left", "right"}) {
        for (int n = 1; n <= 5; ++n) {
            const bool short_end = side == "left" && n == 5;
            expected += (expected.empty() ? "" : "\n") +
                        (short_end ? std::string("The end")
                                   : "The " + side + " column holds line " + std::to_string(n) +
                                         " of its story");
        }
    }
    const auto text = recognize(fixture("two_columns"), {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, expected);
}

TEST(Recognize, LineNumbersInTheMarginGoWithTheirLines) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    // The margin's column of numbers is read as rows, each number on its line's row; a number
    // beside a blank line stands alone.
    std::string expected;
    for (int n = 1; n <= 12; ++n) {
        expected += (n > 1 ? "\n" : "") + std::to_string(n) +
                    (n % 6 == 4 || n % 6 == 5
                         ? ""
                         : " Numbered line " + std::to_string(n) + " of a licence text");
    }
    const auto text = recognize(fixture("line_numbers"), {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, expected);
}

// A line of words of the given column and row, with its boxes: the left column spans 100 to
// 880, the right one 1000 to 1780, a line across the page 100 to 1780; rows are 40 apart.
Line column_line(const std::string& column, int row, int block) {
    const int left = column == "right" ? 1000 : 100;
    const int words = column == "across" ? 8 : 4;
    const int top = 100 + row * 40;
    Line line{{}, left, top, left + words * 200 - 20, top + 30, block, 90.0, 0, {}};
    for (int w = 0; w < words; ++w) {
        line.words.push_back({column + std::to_string(row) + "w" + std::to_string(w),
                              left + w * 200, top, left + w * 200 + 180, top + 30, true, 90.0});
    }
    line.text = join_words(line.words);
    return line;
}

TEST(ReadingOrder, ColumnsAreReadWholeWhereTheEngineJoinedTheirFirstRows) {
    // The engine joined the first rows of both columns into lines across the gap, one with the
    // rule drawn between the columns and one with a speck in the gap read as a mark. It cut the
    // rest into blocks of a line or two, as it does with a page read in bands, so that no block is
    // a column beside another; or it kept each column's rest in a block of its own, beside which
    // the joined block reaches over both. The columns stand alone, or under a paragraph across the
    // page, which the gutter between them does not go through.
    for (const bool whole_blocks : {false, true}) {
        for (const int intro : {0, 8}) {
            std::vector<Line> lines;
            std::string expected;
            for (int row = 0; row < intro; ++row) {
                lines.push_back(column_line("across", row, 0));
                expected += (expected.empty() ? "" : "\n") + lines.back().text;
            }
            for (int row = intro; row < intro + 3; ++row) {
                Line joined = column_line("left", row, 1);
                const Line right = column_line("right", row, 1);
                if (row == intro + 1) {
                    joined.words.push_back(
                        {"|", 930, joined.top - 5, 940, joined.bottom + 5, true, 40.0});
                }
                if (row == intro + 2) {
                    joined.words.push_back(
                        {"、", 925, joined.bottom - 8, 935, joined.bottom, true, 30.0});
                }
                joined.words.insert(joined.words.end(), right.words.begin(), right.words.end());
                joined.right = right.right;
                joined.text = join_words(joined.words);
                lines.push_back(joined);
            }
            for (int row = intro + 3; row < intro + 12; ++row) {
                lines.push_back(column_line("left", row, whole_blocks ? 2 : 2 + row / 2));
            }
            for (int row = intro + 3; row < intro + 6; ++row) {
                lines.push_back(column_line("right", row, whole_blocks ? 20 : 20 + row / 2));
            }
            for (const std::string column : {"left", "right"}) {
                for (int row = intro; row < intro + (column == "left" ? 12 : 6); ++row) {
                    expected += "\n" + column_line(column, row, 0).text;
                }
            }
            if (intro == 0) {
                expected.erase(0, 1);
            }
            EXPECT_EQ(text_of(lines, RecognizeOptions{}), expected)
                << (whole_blocks ? "whole blocks, " : "blocks of two lines, ") << intro
                << " lines above";
        }
    }
}

// The words of a text, made of letters and digits, with one space between them: specks of a
// texture read as punctuation do not count.
std::string words_only(const std::string& text) {
    std::string words;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            gap = true;
            continue;
        }
        if (gap && !words.empty()) {
            words += ' ';
        }
        gap = false;
        words += c;
    }
    return words;
}

TEST(Recognize, TexturedSlideIsReadAgainWithAGlobalThreshold) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    const Image slide = fixture("textured_slide");
    // The local threshold alone turns the texture into specks and reads nothing.
    RecognizeOptions local_only;
    local_only.reread_below_confidence = 0.0;
    const auto local = recognize_with(slide, {"eng"}, local_only);
    ASSERT_TRUE(local);
    EXPECT_EQ(words_only(*local), "");

    const auto text = recognize(slide, {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(words_only(*text), "Texture behind the words Read once more in grey");
}

TEST(Recognize, LightTextOnAColouredButtonIsRead) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    const auto text = recognize(fixture("button"), {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, "Your changes are not saved yet\nSave changes");
}

struct ScreenCase {
    const char* fixture;
    const char* expected;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.fixture;
}

// The parts of a screen drawn around and beside its text: without the steps that erase them and
// that give text on a fill the page's contrast, a field's sides come back as "|", checkboxes
// and radio buttons as "(J)" and "@", dark text on a selected row is lost, and so is the text
// of a title bar and of the menu title touching it, whose fills make one shape of two colours.
class ReadsScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(ReadsScreen, GivesOnlyTheText) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    const auto text = recognize(fixture(GetParam().fixture), {"eng"});
    ASSERT_TRUE(text) << std::hex << text.error();
    EXPECT_EQ(*text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadsScreen,
    testing::Values(
        ScreenCase{
            "form",
            "Name: Office printer\nLocation: Tokyo Office\nModel: Generic PostScript Printer"},
        ScreenCase{"checkboxes", "Show hidden files\nRemember this folder\nOpen in a new window"},
        ScreenCase{"selected_row", "bzip2 high-quality compressor\nexpat XML parsing library"},
        ScreenCase{"title_and_menu", "notes.txt\nFile Edit Help\nAll changes are saved"}),
    [](const auto& case_info) { return std::string(case_info.param.fixture); });

struct OutlineCase {
    const char* fixture;
    int outlines;
    int marks;
    int rules;
};

void PrintTo(const OutlineCase& c, std::ostream* out) {
    *out << c.fixture;
}

class ErasesOutlines : public testing::TestWithParam<OutlineCase> {};

TEST_P(ErasesOutlines, FindsFieldsMarksAndRulesButNoCharacters) {
    const auto& c = GetParam();
    PixPtr grey = grey_from_bgra(fixture(c.fixture));
    ASSERT_NE(grey, nullptr);
    const Erased erased = erase_outlines(grey.get(), typical_line_height(grey.get()));
    EXPECT_EQ(erased.outlines, c.outlines);
    EXPECT_EQ(erased.marks, c.marks);
    EXPECT_EQ(erased.rules, c.rules);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ErasesOutlines,
    testing::Values(OutlineCase{"form", 3, 0, 0}, OutlineCase{"checkboxes", 0, 3, 0},
                    OutlineCase{"numbered_lines", 0, 0, 1},
                    // "口" is a frame and "回" a frame around another, and
                    // round letters are rings; within words they are text.
                    OutlineCase{"ja_squares", 0, 0, 0}, OutlineCase{"lone_letter", 0, 0, 0},
                    OutlineCase{"en_line", 0, 0, 0}, OutlineCase{"page", 0, 0, 0}),
    [](const auto& case_info) { return std::string(case_info.param.fixture); });

TEST(Prepare, DarkTextOnAFillKeepsItsPolarityWithThePagesContrast) {
    PixPtr grey = grey_from_bgra(fixture("selected_row"));
    ASSERT_NE(grey, nullptr);
    const auto at = [&](l_int32 x, l_int32 y) {
        l_uint32 value = 0;
        pixGetPixel(grey.get(), x, y, &value);
        return value;
    };
    const auto darkest_in_row = [&] {
        l_uint32 darkest = 255;
        for (l_int32 y = 46; y < 75; ++y) {
            for (l_int32 x = 11; x < 450; ++x) {
                darkest = std::min(darkest, at(x, y));
            }
        }
        return darkest;
    };
    ASSERT_LT(at(15, 50), 150u);
    ASSERT_LT(darkest_in_row(), 64u);
    EXPECT_EQ(text_on_fills(grey.get()), 1);
    EXPECT_GT(at(15, 50), 230u);
    EXPECT_LT(darkest_in_row(), 64u);
}

TEST(Prepare, LightTextOnAFillBecomesDarkOnLightAndDarkTextStays) {
    PixPtr grey = grey_from_bgra(fixture("button"));
    ASSERT_NE(grey, nullptr);
    const auto at = [&](l_int32 x, l_int32 y) {
        l_uint32 value = 0;
        pixGetPixel(grey.get(), x, y, &value);
        return value;
    };
    // A point of the button's fill beside its text, and the page's own dark text.
    const l_uint32 fill_before = at(40, 70);
    ASSERT_LT(fill_before, 150u);
    PixPtr copy(pixCopy(nullptr, grey.get()));
    EXPECT_EQ(text_on_fills(grey.get()), 1);
    EXPECT_GT(at(40, 70), 230u);
    // Outside the button nothing changes, and its rounded corners stay white.
    l_int32 same = 0;
    BoxPtr above(boxCreate(0, 0, 420, 55));
    PixPtr top_now(pixClipRectangle(grey.get(), above.get(), nullptr));
    PixPtr top_before(pixClipRectangle(copy.get(), above.get(), nullptr));
    pixEqual(top_now.get(), top_before.get(), &same);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(at(30, 60), 255u);
}

TEST(Prepare, ScalesSmallTextUpAndInvertsDarkPictures) {
    const Prepared small = prepare(fixture("small_line"), PreprocessOptions{});
    ASSERT_NE(small.pix, nullptr);
    EXPECT_GE(small.scale, 2.0);
    const Prepared large = prepare(fixture("en_line"), PreprocessOptions{});
    ASSERT_NE(large.pix, nullptr);
    // Larger text is scaled less, so that lines end up about equally high; the smallest is
    // scaled as far as allowed.
    EXPECT_LT(large.scale, small.scale);
    EXPECT_EQ(small.scale, PreprocessOptions{}.max_scale);

    const Image dark = fixture("dark_line");
    PixPtr grey = grey_from_bgra(dark);
    ASSERT_NE(grey, nullptr);
    EXPECT_TRUE(mostly_dark(grey.get()));
    const Prepared inverted = prepare(dark, PreprocessOptions{});
    ASSERT_NE(inverted.pix, nullptr);
    EXPECT_FALSE(mostly_dark(inverted.pix.get()));
}

TEST(GreyFromBgra, WeighsChannelsAndPutsTransparencyOverWhite) {
    // Pixels as B, G, R, A: opaque blue, green, red, black, and a fully transparent black.
    Image image;
    image.width = 5;
    image.height = 1;
    image.stride = 24; // rows may be padded
    image.bgra = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                  0,   0, 0, 255, 0, 0,   0, 0,   9, 9, 9,   9};
    PixPtr grey = grey_from_bgra(image);
    ASSERT_NE(grey, nullptr);
    const std::vector<l_uint32> expected{28, 149, 76, 0, 255};
    for (l_int32 x = 0; x < 5; ++x) {
        l_uint32 value = 0;
        pixGetPixel(grey.get(), x, 0, &value);
        EXPECT_EQ(value, expected[static_cast<std::size_t>(x)]) << "pixel " << x;
    }
}

Image blank(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.stride = width * 4;
    image.bgra.assign(static_cast<std::size_t>(image.stride) * height, 0xFF);
    return image;
}

TEST(Recognize, PictureWithoutTextGivesEmptyText) {
    if (!installed("eng")) {
        GTEST_SKIP() << "language data eng is not installed";
    }
    const auto text = recognize(blank(320, 200), {"eng"});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "");
}

TEST(Recognize, RefusesPicturesLargerThanTheLimit) {
    // Rows of one pixel keep the buffers small; the size is refused before any engine runs.
    for (const auto& [width, height] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {kMaxImageDimension + 1, 1}, {1, kMaxImageDimension + 1}}) {
        const auto text = recognize(blank(width, height), {"eng"});
        ASSERT_FALSE(text) << width << "x" << height;
        EXPECT_EQ(text.error(), kInvalidArgument);
    }
    // The limit itself is allowed.
    EXPECT_TRUE(recognize(blank(kMaxImageDimension, 1), {"eng"}) || !installed("eng"));
}

TEST(Recognize, RefusesInconsistentPictures) {
    Image short_stride = blank(10, 10);
    short_stride.stride = 36;
    Image short_buffer = blank(10, 10);
    short_buffer.bgra.resize(short_buffer.bgra.size() - 1);
    for (const Image& image : {blank(0, 10), blank(10, 0), short_stride, short_buffer}) {
        const auto text = recognize(image, {"eng"});
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), kInvalidArgument);
    }
    const auto no_language = recognize(blank(10, 10), {});
    ASSERT_FALSE(no_language);
    EXPECT_EQ(no_language.error(), kInvalidArgument);
}

TEST(Recognize, UnknownLanguageFailsWithoutBreakingLaterCalls) {
    const auto text = recognize(blank(40, 40), {"not_a_language"});
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), kFail);
    if (installed("eng")) {
        EXPECT_TRUE(recognize(blank(40, 40), {"eng"}));
    }
}

} // namespace
} // namespace winrt::tess
