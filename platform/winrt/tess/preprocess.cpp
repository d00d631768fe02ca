#include "preprocess.h"
#include "outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

namespace winrt::tess {
namespace {

std::array<double, 256> histogram(Pix* grey) {
    // Four part counts, taken in turn, keep a run of equal levels (the page's background) from
    // making each count wait for the one before it.
    std::array<std::array<std::uint32_t, 256>, 4> parts{};
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    const l_int32 wpl = pixGetWpl(grey);
    const l_uint32* data = pixGetData(grey);
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (l_int32 x = 0; x < width; ++x) {
            ++parts[static_cast<std::size_t>(x & 3)][GET_DATA_BYTE(row, x)];
        }
    }
    std::array<double, 256> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i] = static_cast<double>(parts[0][i]) + parts[1][i] + parts[2][i] + parts[3][i];
    }
    return counts;
}

// Otsu's threshold: the grey level that best separates ink from background.
int otsu_threshold(const std::array<double, 256>& counts) {
    double total = 0.0;
    double sum = 0.0;
    for (int i = 0; i < 256; ++i) {
        total += counts[i];
        sum += i * counts[i];
    }
    double below = 0.0;
    double below_sum = 0.0;
    double best = -1.0;
    int threshold = 128;
    for (int i = 0; i < 256; ++i) {
        below += counts[i];
        if (below == 0.0) {
            continue;
        }
        const double above = total - below;
        if (above == 0.0) {
            break;
        }
        below_sum += i * counts[i];
        const double mean_below = below_sum / below;
        const double mean_above = (sum - below_sum) / above;
        const double between =
            below * above * (mean_below - mean_above) * (mean_below - mean_above);
        if (between > best) {
            best = between;
            threshold = i;
        }
    }
    return threshold;
}

} // namespace

PixPtr grey_from_bgra(const Image& image) {
    PixPtr grey(
        pixCreate(static_cast<l_int32>(image.width), static_cast<l_int32>(image.height), 8));
    if (grey == nullptr) {
        return nullptr;
    }
    const l_int32 wpl = pixGetWpl(grey.get());
    l_uint32* data = pixGetData(grey.get());
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* source = image.bgra.data() + static_cast<std::size_t>(y) * image.stride;
        l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = source + static_cast<std::size_t>(x) * 4;
            // Rec. 601 luma in fixed point; the weights sum to 256.
            const unsigned luma = (29u * p[0] + 150u * p[1] + 77u * p[2]) >> 8;
            const unsigned alpha = p[3];
            const unsigned over_white = (luma * alpha + 255u * (255u - alpha) + 127u) / 255u;
            SET_DATA_BYTE(row, static_cast<l_int32>(x), static_cast<l_uint8>(over_white));
        }
    }
    return grey;
}

bool mostly_dark(Pix* grey) {
    const auto counts = histogram(grey);
    double total = 0.0;
    double dark = 0.0;
    for (int i = 0; i < 256; ++i) {
        total += counts[i];
        if (i < 128) {
            dark += counts[i];
        }
    }
    return total > 0.0 && dark > total / 2.0;
}

double typical_line_height(Pix* grey) {
    const int threshold = otsu_threshold(histogram(grey));
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    const l_int32 wpl = pixGetWpl(grey);
    const l_uint32* data = pixGetData(grey);

    // The rows with ink are looked at in narrow vertical strips, so that a slight skew does not
    // merge neighbouring lines and columns with different line spacing are measured apart.
    constexpr l_int32 kStrip = 160;
    std::vector<int> runs;
    for (l_int32 left = 0; left < width; left += kStrip) {
        const l_int32 right = std::min(width, left + kStrip);
        // A row counts as ink when enough of the strip is ink, which keeps scattered noise from
        // joining all rows into one run.
        const l_int32 min_ink = std::max<l_int32>(2, (right - left) / 50);
        int run = 0;
        for (l_int32 y = 0; y <= height; ++y) {
            int ink = 0;
            if (y < height) {
                const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
                for (l_int32 x = left; x < right; ++x) {
                    ink += GET_DATA_BYTE(row, x) <= threshold ? 1 : 0;
                }
            }
            if (ink >= min_ink) {
                ++run;
            } else {
                if (run >= 4 && run < height / 3) {
                    runs.push_back(run);
                }
                run = 0;
            }
        }
    }
    if (runs.empty()) {
        return 0.0;
    }
    std::ranges::nth_element(runs, runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2));
    return runs[runs.size() / 2];
}

std::vector<l_int32> band_cuts(Pix* grey, int bands, l_int32 min_height) {
    constexpr l_int32 kMinGap = 4;
    std::vector<l_int32> cuts;
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    if (bands < 2 || height < 2 * min_height) {
        return cuts;
    }
    const int threshold = otsu_threshold(histogram(grey));
    const l_int32 wpl = pixGetWpl(grey);
    const l_uint32* data = pixGetData(grey);
    // A row is blank when it holds no ink at all; a cut there cannot go through a character.
    std::vector<bool> blank(static_cast<std::size_t>(height));
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
        bool ink = false;
        for (l_int32 x = 0; x < width && !ink; ++x) {
            ink = GET_DATA_BYTE(row, x) <= threshold;
        }
        blank[static_cast<std::size_t>(y)] = !ink;
    }
    const int count = std::min<int>(bands, height / min_height);
    l_int32 previous = 0;
    for (int i = 1; i < count; ++i) {
        const l_int32 target = static_cast<l_int32>(static_cast<long long>(height) * i / count);
        // The blank gap nearest the target, within a quarter band either way.
        const l_int32 reach = height / count / 4;
        l_int32 best = -1;
        for (l_int32 d = 0; d <= reach && best < 0; ++d) {
            for (const l_int32 y : {target - d, target + d}) {
                if (y > previous + min_height && y < height - min_height &&
                    blank[static_cast<std::size_t>(y)]) {
                    best = y;
                    break;
                }
            }
        }
        if (best < 0) {
            continue;
        }
        // Cut in the middle of the gap, away from the lines on either side.
        l_int32 top = best;
        l_int32 bottom = best;
        while (top > 0 && blank[static_cast<std::size_t>(top - 1)]) {
            --top;
        }
        while (bottom + 1 < height && blank[static_cast<std::size_t>(bottom + 1)]) {
            ++bottom;
        }
        const l_int32 cut = (top + bottom) / 2;
        // A gap of a row or two may be the space inside a line between accents or underlines
        // and the letters; only a clear gap between lines is cut.
        if (bottom - top + 1 >= kMinGap && cut > previous + min_height / 2) {
            cuts.push_back(cut);
            previous = cut;
        }
    }
    return cuts;
}

namespace {

// A fill is darker than this; the text on it differs from it by at least kTextApart, lighter
// (white text on a coloured button) or darker (dark text on a selected row).
constexpr int kFillBelow = 200;
constexpr int kFlatRange = 24;
constexpr int kTextApart = 60;
constexpr l_int32 kMinFillHeight = 14;
constexpr l_int32 kMinFillWidth = 24;

// The solid areas of a binary picture: closing fills in the thin strokes of text on a fill;
// opening then removes the thin strokes of text on the page, so that only solid areas are left.
PixPtr solid_areas(Pix* binary) {
    constexpr l_int32 kClose = 5;
    constexpr l_int32 kOpen = 11;
    PixPtr closed(pixCloseBrick(nullptr, binary, kClose, kClose));
    return PixPtr(closed ? pixOpenBrick(nullptr, closed.get(), kOpen, kOpen) : nullptr);
}

// A grey picture and a binary mask of candidate fills laid over a part of it at (x0, y0).
struct FillMask {
    Pix* grey;
    Pix* mask;
    l_int32 x0 = 0, y0 = 0;

    bool in_mask(l_int32 x, l_int32 y) const {
        return GET_DATA_BIT(pixGetData(mask) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(mask),
                            x) != 0;
    }
    l_uint32* grey_row(l_int32 y) const {
        return pixGetData(grey) + static_cast<std::ptrdiff_t>(y + y0) * pixGetWpl(grey);
    }
    int level(l_int32 x, l_int32 y) const {
        return static_cast<int>(GET_DATA_BYTE(grey_row(y), x + x0));
    }
};

// How many pixels of the mask within the box have each grey level, and how many there are.
struct MaskLevels {
    std::array<int, 256> counts{};
    int total = 0;
};
MaskLevels mask_levels(const FillMask& m, l_int32 bx, l_int32 by, l_int32 bw, l_int32 bh) {
    MaskLevels levels;
    for (l_int32 y = by; y < by + bh; ++y) {
        for (l_int32 x = bx; x < bx + bw; ++x) {
            if (m.in_mask(x, y)) {
                ++levels.counts[static_cast<std::size_t>(m.level(x, y))];
                ++levels.total;
            }
        }
    }
    return levels;
}

// The fill's own colour just outside its mask: the ends of a pill-shaped button, which the
// square brick of the mask does not reach into, and the rims of rounded shapes, where the fill
// blends into the page. Left as they are, the engine reads them as "|" and "(", so they become
// white with the rest of the fill; only what is darker than the fill, text beside it, stays.
void whiten_fill_edge(const FillMask& m, l_int32 bx, l_int32 by, l_int32 bw, l_int32 bh, int fill) {
    constexpr l_int32 kReach = 6;
    const l_int32 x0 = std::max(0, m.x0 + bx - kReach);
    const l_int32 y0 = std::max(0, m.y0 + by - kReach);
    const l_int32 x1 = std::min(pixGetWidth(m.grey), m.x0 + bx + bw + kReach);
    const l_int32 y1 = std::min(pixGetHeight(m.grey), m.y0 + by + bh + kReach);
    const l_int32 w = x1 - x0;
    const l_int32 h = y1 - y0;
    const auto at = [&](l_int32 x, l_int32 y) { return static_cast<std::size_t>(y) * w + x; };
    // Whether each pixel of the area is within kReach of the mask: the mask widened along the
    // rows, then along the columns, each with running sums.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(w) * h, 0);
    for (l_int32 y = 0; y < h; ++y) {
        for (l_int32 x = 0; x < w; ++x) {
            const l_int32 mx = x + x0 - m.x0;
            const l_int32 my = y + y0 - m.y0;
            in[at(x, y)] =
                mx >= bx && my >= by && mx < bx + bw && my < by + bh && m.in_mask(mx, my) ? 1 : 0;
        }
    }
    const auto widen = [&](const std::vector<std::uint8_t>& from, bool along_rows) {
        std::vector<std::uint8_t> to(from.size(), 0);
        const l_int32 lines = along_rows ? h : w;
        const l_int32 length = along_rows ? w : h;
        std::vector<int> sums(static_cast<std::size_t>(length) + 1);
        for (l_int32 line = 0; line < lines; ++line) {
            for (l_int32 i = 0; i < length; ++i) {
                const std::size_t k = along_rows ? at(i, line) : at(line, i);
                sums[static_cast<std::size_t>(i) + 1] = sums[static_cast<std::size_t>(i)] + from[k];
            }
            for (l_int32 i = 0; i < length; ++i) {
                const l_int32 lo = std::max(0, i - kReach);
                const l_int32 hi = std::min(length, i + kReach + 1);
                const std::size_t k = along_rows ? at(i, line) : at(line, i);
                to[k] =
                    sums[static_cast<std::size_t>(hi)] > sums[static_cast<std::size_t>(lo)] ? 1 : 0;
            }
        }
        return to;
    };
    const std::vector<std::uint8_t> near = widen(widen(in, true), false);
    for (l_int32 y = 0; y < h; ++y) {
        l_uint32* row =
            pixGetData(m.grey) + static_cast<std::ptrdiff_t>(y + y0) * pixGetWpl(m.grey);
        for (l_int32 x = 0; x < w; ++x) {
            if (near[at(x, y)] != 0 && in[at(x, y)] == 0 &&
                static_cast<int>(GET_DATA_BYTE(row, x + x0)) >= fill - kFlatRange) {
                SET_DATA_BYTE(row, x + x0, 255);
            }
        }
    }
}

enum class FillResult { Normalised, NoText, Mixed };

// Maps one candidate fill, the part of the mask within the box, so that its fill becomes white
// and its text black. A shape that is not one flat level (two touching fills of different
// colours) is Mixed; one without text is left as it is.
FillResult normalise_fill(const FillMask& m, l_int32 bx, l_int32 by, l_int32 bw, l_int32 bh) {
    // A fill is a solid shape: its top and bottom rows lie nearly all within it, which the blob
    // of a bold dark word, with only its tallest letters reaching those rows, does not.
    int edge = 0;
    for (l_int32 x = bx; x < bx + bw; ++x) {
        edge += (m.in_mask(x, by) ? 1 : 0) + (m.in_mask(x, by + bh - 1) ? 1 : 0);
    }
    if (edge < 2 * bw * 8 / 10) {
        return FillResult::Mixed;
    }
    auto [counts, total] = mask_levels(m, bx, by, bw, bh);
    // The fill's own level is the most common one; most of the shape must be near it.
    const int fill = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
    int flat = 0;
    int light = 0;
    int dark = 0;
    double light_sum = 0.0;
    double dark_sum = 0.0;
    for (int v = 0; v < 256; ++v) {
        const int n = counts[static_cast<std::size_t>(v)];
        if (std::abs(v - fill) <= kFlatRange) {
            flat += n;
        }
        if (v >= fill + kTextApart) {
            light += n;
            light_sum += static_cast<double>(v) * n;
        }
        if (v <= fill - kTextApart) {
            dark += n;
            dark_sum += static_cast<double>(v) * n;
        }
    }
    if (total == 0 || flat * 10 < total * 6) {
        return FillResult::Mixed;
    }
    if (fill >= kFillBelow) {
        return FillResult::NoText;
    }
    // The text is whichever of the light and the dark pixels there are more of; its level is
    // their mean, so that anti-aliased edges count. A short title on a wide bar is a small part
    // of it, but more than the specks of a fill without text.
    constexpr int kMinTextPixels = 30;
    const bool light_text = light >= dark;
    const int text_count = light_text ? light : dark;
    if (text_count < kMinTextPixels || text_count * 1000 < total * 3) {
        // A fill without text, such as the bar of a chart, is no text either; the engine takes
        // its edges for letters beside the labels next to it. Its own level becomes the page's,
        // and anything else on it, as faint text would be, stays. Only a fill of one level all
        // over is taken for one: dense words blurred together are not so flat.
        constexpr int kSolidPercent = 95;
        if (flat * 100 < total * kSolidPercent) {
            return FillResult::NoText;
        }
        for (l_int32 y = by; y < by + bh; ++y) {
            l_uint32* row = m.grey_row(y);
            for (l_int32 x = bx; x < bx + bw; ++x) {
                if (m.in_mask(x, y) &&
                    std::abs(static_cast<int>(GET_DATA_BYTE(row, x + m.x0)) - fill) <= kFlatRange) {
                    SET_DATA_BYTE(row, x + m.x0, 255);
                }
            }
        }
        whiten_fill_edge(m, bx, by, bw, bh, fill);
        return FillResult::NoText;
    }
    const double text = (light_text ? light_sum : dark_sum) / text_count;
    const double span = text - fill;
    // The page around the shape: the pixels outside the mask that reach the box's edge. Holes
    // in the mask inside the shape, where closing left the inside of a dense glyph open, are
    // not part of it.
    const auto index = [&](l_int32 x, l_int32 y) {
        return static_cast<std::size_t>(y - by) * bw + static_cast<std::size_t>(x - bx);
    };
    std::vector<std::uint8_t> page(static_cast<std::size_t>(bw) * bh, 0);
    std::vector<std::pair<l_int32, l_int32>> stack;
    // Marks every pixel that `seed` holds and every pixel `passable` joins to one of them.
    const auto flood = [&](std::vector<std::uint8_t>& marks, const auto& seed,
                           const auto& passable) {
        for (l_int32 y = by; y < by + bh; ++y) {
            for (l_int32 x = bx; x < bx + bw; ++x) {
                if (seed(x, y)) {
                    marks[index(x, y)] = 1;
                    stack.emplace_back(x, y);
                }
            }
        }
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            for (l_int32 ny = std::max(by, y - 1); ny <= std::min(by + bh - 1, y + 1); ++ny) {
                for (l_int32 nx = std::max(bx, x - 1); nx <= std::min(bx + bw - 1, x + 1); ++nx) {
                    if (marks[index(nx, ny)] == 0 && passable(nx, ny)) {
                        marks[index(nx, ny)] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
        }
    };
    const auto on_edge = [&](l_int32 x, l_int32 y) {
        return x == bx || y == by || x == bx + bw - 1 || y == by + bh - 1;
    };
    const auto not_mask = [&](l_int32 x, l_int32 y) { return !m.in_mask(x, y); };
    flood(
        page, [&](l_int32 x, l_int32 y) { return on_edge(x, y) && not_mask(x, y); }, not_mask);
    const auto near_page = [&](l_int32 x, l_int32 y) {
        return on_edge(x, y) || page[index(x - 1, y)] != 0 || page[index(x + 1, y)] != 0 ||
               page[index(x, y - 1)] != 0 || page[index(x, y + 1)] != 0;
    };
    // Pixels on the text's side of the fill that reach the shape's outline are not text but the
    // page showing through the fill's rounded corners, which the square mask covers; they
    // become white with the fill.
    const auto text_like = [&](l_int32 x, l_int32 y) {
        const int v = m.level(x, y);
        return m.in_mask(x, y) &&
               (light_text ? v >= fill + kTextApart / 2 : v <= fill - kTextApart / 2);
    };
    std::vector<std::uint8_t> outside(static_cast<std::size_t>(bw) * bh, 0);
    flood(
        outside, [&](l_int32 x, l_int32 y) { return text_like(x, y) && near_page(x, y); },
        text_like);
    for (l_int32 y = by; y < by + bh; ++y) {
        l_uint32* row = m.grey_row(y);
        for (l_int32 x = bx; x < bx + bw; ++x) {
            if (!m.in_mask(x, y)) {
                continue;
            }
            const double mapped =
                outside[index(x, y)] != 0
                    ? 255.0
                    : 255.0 - (GET_DATA_BYTE(row, x + m.x0) - fill) * 255.0 / span;
            SET_DATA_BYTE(row, x + m.x0,
                          static_cast<l_uint8>(std::clamp(std::lround(mapped), 0L, 255L)));
        }
    }
    whiten_fill_edge(m, bx, by, bw, bh, fill);
    return FillResult::Normalised;
}

int normalise_fills(const FillMask& m, bool split);

// Two fills that touch, such as a title bar and the highlighted menu title below it, make one
// shape of two levels. It is taken apart level by level, most common first, and each level's
// solid areas are tried as fills of their own. A level takes in the pixels nearer to it than
// text would be, so that the anti-aliased edges of its text close up with it.
int split_by_level(const FillMask& m, l_int32 bx, l_int32 by, l_int32 bw, l_int32 bh) {
    constexpr int kLevels = 3;
    auto [counts, total] = mask_levels(m, bx, by, bw, bh);
    int normalised = 0;
    for (int i = 0; i < kLevels; ++i) {
        const auto peak = std::ranges::max_element(counts);
        const int fill = static_cast<int>(peak - counts.begin());
        if (*peak < kMinFillHeight * kMinFillWidth || fill >= kFillBelow) {
            break;
        }
        PixPtr level(pixCreate(bw, bh, 1));
        if (level == nullptr) {
            break;
        }
        for (l_int32 y = by; y < by + bh; ++y) {
            for (l_int32 x = bx; x < bx + bw; ++x) {
                if (m.in_mask(x, y) && std::abs(m.level(x, y) - fill) < kTextApart) {
                    pixSetPixel(level.get(), x - bx, y - by, 1);
                }
            }
        }
        PixPtr solid = solid_areas(level.get());
        if (solid != nullptr) {
            normalised +=
                normalise_fills(FillMask{m.grey, solid.get(), m.x0 + bx, m.y0 + by}, false);
        }
        for (int v = std::max(0, fill - kFlatRange); v <= std::min(255, fill + kFlatRange); ++v) {
            counts[static_cast<std::size_t>(v)] = 0;
        }
    }
    return normalised;
}

int normalise_fills(const FillMask& m, bool split) {
    const BoxaPtr boxes(pixConnCompBB(m.mask, 8));
    if (boxes == nullptr) {
        return 0;
    }
    const double page = static_cast<double>(pixGetWidth(m.grey)) * pixGetHeight(m.grey);
    int normalised = 0;
    for (l_int32 i = 0; i < boxaGetCount(boxes.get()); ++i) {
        l_int32 bx = 0, by = 0, bw = 0, bh = 0;
        boxaGetBoxGeometry(boxes.get(), i, &bx, &by, &bw, &bh);
        // The page as a whole is not a fill: a dark page was inverted already.
        if (bh < kMinFillHeight || bw < kMinFillWidth ||
            static_cast<double>(bw) * bh > 0.6 * page) {
            continue;
        }
        const FillResult result = normalise_fill(m, bx, by, bw, bh);
        if (result == FillResult::Normalised) {
            ++normalised;
        } else if (result == FillResult::Mixed && split) {
            normalised += split_by_level(m, bx, by, bw, bh);
        }
    }
    return normalised;
}

} // namespace

int text_on_fills(Pix* grey) {
    PixPtr dark(pixThresholdToBinary(grey, kFillBelow));
    PixPtr fills(dark ? solid_areas(dark.get()) : nullptr);
    if (fills == nullptr) {
        return 0;
    }
    return normalise_fills(FillMask{grey, fills.get(), 0, 0}, true);
}

Prepared prepare(const Image& image, const PreprocessOptions& options) {
    Prepared prepared;
    prepared.pix = grey_from_bgra(image);
    if (prepared.pix == nullptr) {
        return prepared;
    }
    if (options.invert_dark && mostly_dark(prepared.pix.get())) {
        pixInvert(prepared.pix.get(), prepared.pix.get());
    }
    if (options.text_on_fills) {
        text_on_fills(prepared.pix.get());
    }
    if (options.erase_outlines) {
        erase_outlines(prepared.pix.get(), typical_line_height(prepared.pix.get()));
    }
    if (options.deskew) {
        l_float32 angle = 0.0f;
        l_float32 confidence = 0.0f;
        PixPtr binary(pixConvertTo1(prepared.pix.get(), 160));
        if (binary != nullptr && pixFindSkew(binary.get(), &angle, &confidence) == 0 &&
            confidence >= 3.0f && std::fabs(angle) >= 0.3f) {
            constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
            PixPtr rotated(pixRotateAMGray(prepared.pix.get(), angle * kRadiansPerDegree, 255));
            if (rotated != nullptr) {
                prepared.pix = std::move(rotated);
            }
        }
    }
    if (options.target_line_height > 0.0) {
        const double line = typical_line_height(prepared.pix.get());
        if (line > 0.0) {
            const std::uint32_t side = std::max(image.width, image.height);
            double scale = std::min(options.target_line_height / line, options.max_scale);
            scale = std::min(scale, static_cast<double>(options.max_scaled_side) / side);
            // Small corrections are not worth the time and the interpolation blur.
            if (scale >= 1.25) {
                PixPtr scaled(pixScaleGrayLI(prepared.pix.get(), static_cast<l_float32>(scale),
                                             static_cast<l_float32>(scale)));
                if (scaled != nullptr) {
                    prepared.pix = std::move(scaled);
                    prepared.scale = scale;
                }
            }
        }
    }
    return prepared;
}

} // namespace winrt::tess
