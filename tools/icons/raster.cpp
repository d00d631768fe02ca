/*
 * Turns a list of figures into pixels by testing points, without building outlines. For each
 * sample point, render walks the figures in painting order, asks covers whether the point lies
 * inside and colour_at for the paint there, and blends the result over what the sample already
 * holds. The samples of a pixel are then averaged and converted to straight alpha. Blending and
 * averaging work on premultiplied colours, so clear samples do not darken the edges.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace scribolt::tools {
namespace {

// Samples per pixel along each axis.
constexpr int kGrid = 8;

struct Premultiplied {
    double r = 0, g = 0, b = 0, a = 0;
};

bool covers(const Figure& f, double x, double y) {
    const auto& n = f.n;
    switch (f.shape) {
    case Shape::rect:
        return x >= n[0] && x <= n[0] + n[2] && y >= n[1] && y <= n[1] + n[3];
    case Shape::rrect: {
        const double half_w = n[2] / 2, half_h = n[3] / 2, radius = n[4];
        // Distances from the centre fold the four corners into one. Only what reaches past the
        // inner box, shrunk by the radius, is measured against the circle. For "rrect 0 0 10 10 2"
        // the point (0.5, 0.5) has dx = dy = 4.5 and qx = qy = 1.5; 4.5 exceeds 4, so it is
        // outside.
        const double dx = std::abs(x - (n[0] + half_w)), dy = std::abs(y - (n[1] + half_h));
        if (dx > half_w || dy > half_h) {
            return false;
        }
        const double qx = std::max(dx - (half_w - radius), 0.0);
        const double qy = std::max(dy - (half_h - radius), 0.0);
        return qx * qx + qy * qy <= radius * radius;
    }
    case Shape::circle:
        return std::hypot(x - n[0], y - n[1]) <= n[2];
    case Shape::ring:
        return std::abs(std::hypot(x - n[0], y - n[1]) - n[2]) <= n[3] / 2;
    case Shape::line: {
        const double vx = n[2] - n[0], vy = n[3] - n[1];
        const double length2 = vx * vx + vy * vy;
        // The place along the line nearest to the point, 0 at the start and 1 at the end. Clamping
        // it makes the ends round; a line of length zero becomes a dot.
        const double t =
            length2 == 0 ? 0 : std::clamp(((x - n[0]) * vx + (y - n[1]) * vy) / length2, 0.0, 1.0);
        return std::hypot(x - (n[0] + t * vx), y - (n[1] + t * vy)) <= n[4] / 2;
    }
    }
    return false;
}

// The figure's top left and bottom right corners, which a gradient runs between.
std::array<double, 4> bounds(const Figure& f) {
    const auto& n = f.n;
    switch (f.shape) {
    case Shape::rect:
    case Shape::rrect:
        return {n[0], n[1], n[0] + n[2], n[1] + n[3]};
    case Shape::circle:
        return {n[0] - n[2], n[1] - n[2], n[0] + n[2], n[1] + n[2]};
    case Shape::ring:
        return {n[0] - n[2] - n[3] / 2, n[1] - n[2] - n[3] / 2, n[0] + n[2] + n[3] / 2,
                n[1] + n[2] + n[3] / 2};
    case Shape::line:
        return {std::min(n[0], n[2]) - n[4] / 2, std::min(n[1], n[3]) - n[4] / 2,
                std::max(n[0], n[2]) + n[4] / 2, std::max(n[1], n[3]) + n[4] / 2};
    }
    return {};
}

// The gradient position is the distance right plus the distance down, over width plus height. In a
// 100 by 50 rectangle at the origin, the centre gives 75 / 150 = 0.5 and the top right corner 100
// / 150, about 0.67. An empty box takes the first colour.
Colour colour_at(const Figure& f, double x, double y) {
    const auto [x0, y0, x1, y1] = bounds(f);
    const double span = (x1 - x0) + (y1 - y0);
    const double t = span <= 0 ? 0 : std::clamp(((x - x0) + (y - y0)) / span, 0.0, 1.0);
    return {f.from.r + (f.to.r - f.from.r) * t, f.from.g + (f.to.g - f.from.g) * t,
            f.from.b + (f.to.b - f.from.b) * t, f.from.a + (f.to.a - f.from.a) * t};
}

std::uint8_t to_byte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

} // namespace

Image render(const std::vector<Figure>& figures, double canvas, std::uint32_t size) {
    Image image{size, std::vector<std::uint8_t>(std::size_t{size} * size * 4)};
    const double unit = canvas / size; // canvas units per pixel
    std::vector<std::array<double, 4>> boxes;
    // Worked out once per figure, in the same order as figures, since the two are read by the same
    // index below. A box must enclose all that covers accepts, or the figure's edges are cut off.
    for (const Figure& f : figures) {
        boxes.push_back(bounds(f));
    }
    for (std::uint32_t py = 0; py < size; ++py) {
        for (std::uint32_t px = 0; px < size; ++px) {
            Premultiplied sum;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    // Samples sit in the middle of their grid cells: with two units per pixel, the
                    // first is at 0.5 / 8 * 2 = 0.125.
                    const double x = (px + (sx + 0.5) / kGrid) * unit;
                    const double y = (py + (sy + 0.5) / kGrid) * unit;
                    Premultiplied sample;
                    for (std::size_t i = 0; i < figures.size(); ++i) {
                        const Figure& f = figures[i];
                        const auto& box = boxes[i];
                        if (x < box[0] || x > box[2] || y < box[1] || y > box[3] ||
                            !covers(f, x, y)) {
                            continue;
                        }
                        if (f.erase) {
                            // Clears this sample alone; figures later in the list can paint over
                            // it again.
                            sample = {};
                            continue;
                        }
                        const Colour c = colour_at(f, x, y);
                        // The new colour covers the old in proportion to its alpha, and what is
                        // left of the old shows through.
                        sample = {c.r * c.a + sample.r * (1 - c.a),
                                  c.g * c.a + sample.g * (1 - c.a),
                                  c.b * c.a + sample.b * (1 - c.a), c.a + sample.a * (1 - c.a)};
                    }
                    sum.r += sample.r;
                    sum.g += sample.g;
                    sum.b += sample.b;
                    sum.a += sample.a;
                }
            }
            std::uint8_t* out = &image.rgba[(std::size_t{py} * size + px) * 4];
            const double alpha = sum.a / (kGrid * kGrid);
            // A pixel that nothing visibly covers stays (0, 0, 0, 0).
            if (to_byte(alpha) > 0) {
                // Dividing by the summed alpha, not by the sample count, undoes the
                // premultiplication. With 32 of 64 samples opaque red, red is 32 / 32, stored as
                // 255, and alpha is 32 / 64, stored as 128.
                out[0] = to_byte(sum.r / sum.a);
                out[1] = to_byte(sum.g / sum.a);
                out[2] = to_byte(sum.b / sum.a);
                out[3] = to_byte(alpha);
            }
        }
    }
    return image;
}

} // namespace scribolt::tools
