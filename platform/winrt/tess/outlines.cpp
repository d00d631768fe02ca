#include "outlines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace winrt::tess {
namespace {

// Ink is darker than the lightest level around it by this much. A field's outline is often a
// light grey, far fainter than text and still read as "|", and the anti-aliased pixels of its
// rounded corners are fainter again; only with them do its four sides make one shape.
constexpr int kInkBelowBackground = 16;
// The window of the background level: wider than an outline or a stroke is thick.
constexpr l_int32 kBackgroundWindow = 7;
// The levels of one flat fill lie this close to its most common level.
constexpr int kFlatRange = 20;
// The smallest side of an outline or a mark, and the largest side of a mark, in pixels.
constexpr l_int32 kMinSide = 8;
constexpr l_int32 kMaxMarkSide = 40;

struct Shape {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    Pix* pix = nullptr; // the component alone, w x h
    int count = 0;      // its pixels
};

bool bit(Pix* pix, l_int32 x, l_int32 y) {
    return GET_DATA_BIT(pixGetData(pix) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(pix), x) != 0;
}

int level(Pix* grey, l_int32 x, l_int32 y) {
    return static_cast<int>(
        GET_DATA_BYTE(pixGetData(grey) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(grey), x));
}

bool squarish(const Shape& s) {
    return s.w >= kMinSide && s.h >= kMinSide && s.w * 100 >= s.h * 85 && s.h * 100 >= s.w * 85;
}

// A thin rectangular frame, its corners square or rounded: all its pixels lie in a band along
// the box's edges, and each side is drawn over nearly its whole length.
bool is_frame(const Shape& s) {
    if (s.w < kMinSide || s.h < kMinSide) {
        return false;
    }
    const l_int32 band = std::max<l_int32>(2, std::min(s.w, s.h) / 8);
    int inside = 0;
    for (l_int32 y = band; y < s.h - band; ++y) {
        for (l_int32 x = band; x < s.w - band; ++x) {
            inside += bit(s.pix, x, y) ? 1 : 0;
        }
    }
    if (inside * 33 > s.count) {
        return false;
    }
    // The sides are looked at away from the corners, which may be rounded.
    const l_int32 corner = std::min(s.w, s.h) / 3;
    const auto covered = [&](bool horizontal, bool far) {
        const l_int32 length = horizontal ? s.w : s.h;
        int drawn = 0;
        for (l_int32 i = corner; i < length - corner; ++i) {
            bool any = false;
            for (l_int32 d = 0; d < band && !any; ++d) {
                const l_int32 across = far ? (horizontal ? s.h : s.w) - 1 - d : d;
                any = horizontal ? bit(s.pix, i, across) : bit(s.pix, across, i);
            }
            drawn += any ? 1 : 0;
        }
        return drawn * 10 >= (length - 2 * corner) * 9;
    };
    if (!covered(true, false) || !covered(true, true) || !covered(false, false) ||
        !covered(false, true)) {
        return false;
    }
    // A frame is thin: its pixels are about its perimeter times a stroke of a few pixels.
    const double thickness = s.count / (2.0 * (s.w + s.h));
    return thickness <= std::max(2.5, 0.12 * std::min(s.w, s.h));
}

// A thin circle: all its pixels lie near one radius, all the way round.
bool is_ring(const Shape& s) {
    if (!squarish(s)) {
        return false;
    }
    const double cx = (s.w - 1) / 2.0;
    const double cy = (s.h - 1) / 2.0;
    const double outer = (s.w + s.h) / 4.0;
    const double thickness = s.count / (2.0 * 3.14159265 * outer);
    if (thickness > std::max(2.5, 0.2 * outer)) {
        return false;
    }
    constexpr int kSectors = 24;
    std::array<bool, kSectors> seen{};
    int off = 0;
    for (l_int32 y = 0; y < s.h; ++y) {
        for (l_int32 x = 0; x < s.w; ++x) {
            if (!bit(s.pix, x, y)) {
                continue;
            }
            const double d = std::hypot(x - cx, y - cy);
            if (d < outer - thickness - 1.5 || d > outer + 0.5) {
                ++off;
            }
            const double angle = std::atan2(y - cy, x - cx) + 3.14159265;
            seen[static_cast<std::size_t>(std::min(
                kSectors - 1, static_cast<int>(angle / (2 * 3.14159265) * kSectors)))] = true;
        }
    }
    return off * 33 <= s.count && std::ranges::count(seen, true) == kSectors;
}

// The level around a box: the median of the pixels just outside it.
int level_around(Pix* grey, l_int32 x0, l_int32 y0, l_int32 x1, l_int32 y1) {
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    std::vector<int> levels;
    const auto add = [&](l_int32 x, l_int32 y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            levels.push_back(level(grey, x, y));
        }
    };
    for (l_int32 x = x0 - 2; x <= x1 + 2; ++x) {
        add(x, y0 - 2);
        add(x, y1 + 2);
    }
    for (l_int32 y = y0 - 1; y <= y1 + 1; ++y) {
        add(x0 - 2, y);
        add(x1 + 2, y);
    }
    if (levels.empty()) {
        return 255;
    }
    std::ranges::nth_element(levels,
                             levels.begin() + static_cast<std::ptrdiff_t>(levels.size() / 2));
    return levels[levels.size() / 2];
}

// A filled square or disc of one flat colour, as a ticked checkbox or a chosen radio button is
// drawn: its outer band is of the fill's level all the way round, along the square's sides or
// the disc's rim, which the strokes of a letter are not. The tick or dot inside may be
// lighter. The shape's own pixels may be only the fill's edge, where the background is near,
// so the fill is looked at in the picture.
bool is_solid_mark(const Shape& s, Pix* grey) {
    if (!squarish(s)) {
        return false;
    }
    std::array<int, 256> counts{};
    for (l_int32 y = 0; y < s.h; ++y) {
        for (l_int32 x = 0; x < s.w; ++x) {
            if (bit(s.pix, x, y)) {
                ++counts[static_cast<std::size_t>(level(grey, s.x + x, s.y + y))];
            }
        }
    }
    const int fill = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
    const auto filled = [&](l_int32 x, l_int32 y) {
        return level(grey, s.x + x, s.y + y) <= fill + kFlatRange;
    };
    const l_int32 band = std::max<l_int32>(2, std::min(s.w, s.h) / 5);
    const double cx = (s.w - 1) / 2.0;
    const double cy = (s.h - 1) / 2.0;
    const double radius = (s.w + s.h) / 4.0;
    int all = 0;
    int square_band = 0;
    int square_filled = 0;
    int rim = 0;
    int rim_filled = 0;
    int flat = 0;
    for (l_int32 y = 0; y < s.h; ++y) {
        for (l_int32 x = 0; x < s.w; ++x) {
            const bool f = filled(x, y);
            all += f ? 1 : 0;
            flat += std::abs(level(grey, s.x + x, s.y + y) - fill) <= kFlatRange ? 1 : 0;
            if (std::min({x, y, s.w - 1 - x, s.h - 1 - y}) < band) {
                ++square_band;
                square_filled += f ? 1 : 0;
            }
            const double d = std::hypot(x - cx, y - cy);
            if (d <= radius - 1.0 && d >= radius - 1.0 - band) {
                ++rim;
                rim_filled += f ? 1 : 0;
            }
        }
    }
    // A square's corners may be rounded, which leaves a little of its band empty.
    const bool square = square_filled * 100 >= square_band * 92;
    const bool disc = rim > 0 && rim_filled * 100 >= rim * 95;
    // The mark stands out from what is around it, as a patch of the background does not.
    const int around = level_around(grey, s.x - 1, s.y - 1, s.x + s.w, s.y + s.h);
    return (square || disc) && all * 10 >= s.w * s.h * 6 && flat * 2 >= s.w * s.h &&
           around - fill >= 2 * kInkBelowBackground;
}

bool inside(const Shape& inner, const Shape& outer) {
    return inner.x > outer.x && inner.y > outer.y && inner.x + inner.w < outer.x + outer.w &&
           inner.y + inner.h < outer.y + outer.h;
}

// A mark stands in front of its label: nothing is close to its left, and the nearest thing to
// its right on its row is further away than the letters of a word are apart, which keeps a
// hollow square or round character within a word from being taken for one. A hollow mark has
// its label near; a filled one may stand alone, as a window's close button does, where a lone
// "O" or "〇" in a table's cell is text.
bool stands_as_mark(const Shape& m, const std::vector<Shape>& shapes, bool hollow) {
    const l_int32 side = std::max(m.w, m.h);
    const l_int32 top = m.y + m.h / 4;
    const l_int32 bottom = m.y + m.h - m.h / 4;
    l_int32 nearest_right = -1;
    for (const Shape& s : shapes) {
        // Shapes within the mark (a tick, a dot) or around it (a dialog's frame) do not count.
        if (&s == &m || inside(s, m) || inside(m, s) || s.y >= bottom || s.y + s.h <= top) {
            continue;
        }
        if (s.x + s.w <= m.x) {
            if (s.x + s.w > m.x - side) {
                return false;
            }
        } else if (s.x >= m.x + m.w) {
            const l_int32 gap = s.x - (m.x + m.w);
            nearest_right = nearest_right < 0 ? gap : std::min(nearest_right, gap);
        } else {
            // Something overlaps it: it is part of a larger drawing.
            return false;
        }
    }
    constexpr l_int32 kLabelWithin = 3;
    if (nearest_right < 0) {
        return !hollow;
    }
    return nearest_right * 100 >= side * 35 && (!hollow || nearest_right <= kLabelWithin * side);
}

// Sets the pixels of a binary picture where the grey picture is darker than its background by
// at least `below`.
void mark_ink(Pix* grey, Pix* background, int below, Pix* ink) {
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    for (l_int32 y = 0; y < height; ++y) {
        const l_uint32* picture =
            pixGetData(grey) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(grey);
        const l_uint32* around =
            pixGetData(background) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(background);
        l_uint32* row = pixGetData(ink) + static_cast<std::ptrdiff_t>(y) * pixGetWpl(ink);
        for (l_int32 x = 0; x < width; ++x) {
            if (static_cast<int>(GET_DATA_BYTE(around, x)) -
                    static_cast<int>(GET_DATA_BYTE(picture, x)) >=
                below) {
                SET_DATA_BIT(row, x);
            }
        }
    }
}

// Paints a shape's pixels and their neighbours, whose anti-aliased edge is lighter than ink,
// with the background's level.
void paint_over(Pix* grey, Pix* background, const Shape& s) {
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    for (l_int32 y = 0; y < s.h; ++y) {
        for (l_int32 x = 0; x < s.w; ++x) {
            if (!bit(s.pix, x, y)) {
                continue;
            }
            for (l_int32 ny = std::max(0, s.y + y - 1); ny <= std::min(height - 1, s.y + y + 1);
                 ++ny) {
                for (l_int32 nx = std::max(0, s.x + x - 1); nx <= std::min(width - 1, s.x + x + 1);
                     ++nx) {
                    pixSetPixel(grey, nx, ny, static_cast<l_uint32>(level(background, nx, ny)));
                }
            }
        }
    }
}

// Long thin upright lines, the borders of menus and tables, which the engine reads as "|" where
// they come near text. Such a line is several text lines long, and clearly darker than what is
// beside it; the strokes of letters are not so long.
int erase_rules(Pix* grey, Pix* background, double line_height) {
    if (line_height <= 0.0) {
        return 0;
    }
    constexpr int kRuleBelowBackground = 40;
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    PixPtr ink(pixCreate(width, height, 1));
    if (ink == nullptr) {
        return 0;
    }
    mark_ink(grey, background, kRuleBelowBackground, ink.get());
    const auto length = std::max<l_int32>(24, static_cast<l_int32>(std::lround(line_height * 2.5)));
    const double thin = std::max(2.0, line_height * 0.2);
    PixPtr runs(pixOpenBrick(nullptr, ink.get(), 1, length));
    if (runs == nullptr) {
        return 0;
    }
    Pixa* found = nullptr;
    const BoxaPtr boxes(pixConnComp(runs.get(), &found, 8));
    const std::unique_ptr<Pixa, LeptonicaDeleter<Pixa, pixaDestroy>> lines(found);
    if (boxes == nullptr || lines == nullptr) {
        return 0;
    }
    int erased = 0;
    for (l_int32 i = 0; i < pixaGetCount(lines.get()); ++i) {
        Shape s;
        boxaGetBoxGeometry(boxes.get(), i, &s.x, &s.y, &s.w, &s.h);
        s.pix = lines->pix[i];
        // A solid area is long both ways; only what is thin across is a line.
        if (s.w > thin) {
            continue;
        }
        paint_over(grey, background, s);
        ++erased;
    }
    return erased;
}

} // namespace

Erased erase_outlines(Pix* grey, double line_height) {
    Erased erased;
    PixPtr background(pixDilateGray(grey, kBackgroundWindow, kBackgroundWindow));
    if (background == nullptr) {
        return erased;
    }
    const l_int32 width = pixGetWidth(grey);
    const l_int32 height = pixGetHeight(grey);
    PixPtr ink(pixCreate(width, height, 1));
    if (ink == nullptr) {
        return erased;
    }
    mark_ink(grey, background.get(), kInkBelowBackground, ink.get());
    Pixa* found = nullptr;
    const BoxaPtr boxes(pixConnComp(ink.get(), &found, 8));
    const std::unique_ptr<Pixa, LeptonicaDeleter<Pixa, pixaDestroy>> components(found);
    if (boxes == nullptr || components == nullptr) {
        return erased;
    }
    std::vector<Shape> shapes;
    for (l_int32 i = 0; i < pixaGetCount(components.get()); ++i) {
        Shape s;
        boxaGetBoxGeometry(boxes.get(), i, &s.x, &s.y, &s.w, &s.h);
        s.pix = components->pix[i];
        pixCountPixels(s.pix, &s.count, nullptr);
        shapes.push_back(s);
    }
    // Outlines are erased pixel by pixel, so that the text inside keeps every stroke; a mark
    // with its box, which takes its tick or dot with it.
    std::vector<const Shape*> frames;
    std::vector<const Shape*> marks;
    for (const Shape& s : shapes) {
        const bool small = s.w <= kMaxMarkSide && s.h <= kMaxMarkSide;
        if (is_frame(s)) {
            // A frame much wider than it is high is a field or a button. A squarer one may be a
            // checkbox, when it holds nothing and stands as one, or a character: "口" is such
            // a frame, and "回" one around another.
            const bool holds =
                std::ranges::any_of(shapes, [&](const Shape& t) { return inside(t, s); });
            if (s.w * 10 >= s.h * 16) {
                frames.push_back(&s);
            } else if (small && !holds && stands_as_mark(s, shapes, true)) {
                marks.push_back(&s);
            }
        } else if (small && is_ring(s) && stands_as_mark(s, shapes, true)) {
            marks.push_back(&s);
        } else if (small && is_solid_mark(s, grey) && stands_as_mark(s, shapes, false)) {
            marks.push_back(&s);
        }
    }
    for (const Shape* s : frames) {
        paint_over(grey, background.get(), *s);
        ++erased.outlines;
    }
    erased.rules = erase_rules(grey, background.get(), line_height);
    for (const Shape* s : marks) {
        const l_int32 x0 = std::max(0, s->x - 1);
        const l_int32 y0 = std::max(0, s->y - 1);
        const l_int32 x1 = std::min(width - 1, s->x + s->w);
        const l_int32 y1 = std::min(height - 1, s->y + s->h);
        const int around = level_around(grey, x0, y0, x1, y1);
        for (l_int32 y = y0; y <= y1; ++y) {
            for (l_int32 x = x0; x <= x1; ++x) {
                pixSetPixel(grey, x, y, static_cast<l_uint32>(around));
            }
        }
        ++erased.marks;
    }
    return erased;
}

} // namespace winrt::tess
