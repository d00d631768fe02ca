// The icon's source drawing: figures on a square canvas, read from a small text file.
//
// Each line is one statement; a line that begins with "#" is a comment.
//   canvas <units>                       the canvas is <units> wide and high
//   <layer> fill <figure> <numbers> <colour> [<colour>]
//   <layer> erase <figure> <numbers>
// The layer is "icon" (the program's icon) or "emblem" (the page's one-colour emblem). Figures:
//   rect x y w h | rrect x y w h radius | circle cx cy r | ring cx cy r width
//   line x1 y1 x2 y2 width (with round ends)
// Colours are #rrggbb or #rrggbbaa; two colours make a gradient from the figure's top left
// corner to its bottom right corner. Figures are painted in order; "erase" clears what is
// under the figure.
#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace scribolt::tools {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1; // each 0 to 1
};

enum class Shape { rect, rrect, circle, ring, line };

struct Figure {
    Shape shape = Shape::rect;
    std::array<double, 5> n{}; // the figure's numbers, in the order above
    bool erase = false;
    Colour from;
    Colour to; // equal to `from` for a plain fill
};

struct Drawing {
    double canvas = 0;
    std::vector<Figure> icon;
    std::vector<Figure> emblem;
};

std::expected<Drawing, std::string> parse_drawing(std::string_view text);

} // namespace scribolt::tools
