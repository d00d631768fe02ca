#include "preprocess.h"

#include <gtest/gtest.h>

#include <vector>

namespace winrt::tess {
namespace {

// A white picture with dark bars standing for lines of text: `line` rows of ink every `pitch`
// rows.
PixPtr lined_page(l_int32 width, l_int32 height, l_int32 pitch, l_int32 line) {
    PixPtr pix(pixCreate(width, height, 8));
    pixSetAllArbitrary(pix.get(), 255);
    for (l_int32 top = 10; top + line <= height; top += pitch) {
        pixRasterop(pix.get(), 20, top, width - 40, line, PIX_CLR, nullptr, 0, 0);
    }
    return pix;
}

bool inside_a_line(l_int32 y, l_int32 pitch, l_int32 line) {
    return y >= 10 && (y - 10) % pitch < line;
}

TEST(BandCuts, CutOnlyInGapsBetweenLines) {
    constexpr l_int32 kPitch = 50;
    constexpr l_int32 kLine = 36;
    PixPtr page = lined_page(600, 2000, kPitch, kLine);
    const auto cuts = band_cuts(page.get(), 4, 400);
    ASSERT_EQ(cuts.size(), 3u);
    l_int32 previous = 0;
    for (const l_int32 cut : cuts) {
        EXPECT_FALSE(inside_a_line(cut, kPitch, kLine)) << cut;
        // In the middle of the 14-row gap, away from both lines.
        EXPECT_EQ((cut - 10) % kPitch, kLine + 6) << cut;
        EXPECT_GE(cut - previous, 400) << cut;
        previous = cut;
    }
}

TEST(BandCuts, NoCutWithoutAClearGap) {
    // Lines one row apart: a gap that thin may lie inside a line of text.
    PixPtr tight = lined_page(600, 2000, 30, 29);
    EXPECT_TRUE(band_cuts(tight.get(), 4, 400).empty());
    // Too short to share out.
    PixPtr short_page = lined_page(600, 700, 50, 36);
    EXPECT_TRUE(band_cuts(short_page.get(), 4, 400).empty());
    // One band asked for.
    PixPtr page = lined_page(600, 2000, 50, 36);
    EXPECT_TRUE(band_cuts(page.get(), 1, 400).empty());
}

TEST(TypicalLineHeight, MeasuresTheInkedRowsOfALine) {
    PixPtr page = lined_page(600, 800, 30, 14);
    EXPECT_EQ(typical_line_height(page.get()), 14.0);
    PixPtr white(pixCreate(100, 100, 8));
    pixSetAllArbitrary(white.get(), 255);
    EXPECT_EQ(typical_line_height(white.get()), 0.0);
}

} // namespace
} // namespace winrt::tess
