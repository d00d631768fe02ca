/*
 * Parses the drawing text into figures, one statement per line. parse_drawing splits a line into
 * words and picks the layer, figure checks the words against a table of shapes, and number and
 * colour convert single words. The first bad word ends the parse: its message is passed up
 * unchanged and parse_drawing puts the line number in front of it.
 */
#include "drawing.h"

#include <charconv>
#include <sstream>

namespace scribolt::tools {
namespace {

// The whole word must be used up by the conversion, so "12" passes and "12px" is refused.
std::expected<double, std::string> number(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
        return std::unexpected("not a number: " + word);
    }
    return value;
}

std::expected<Colour, std::string> colour(const std::string& word) {
    if (!word.starts_with('#') || (word.size() != 7 && word.size() != 9)) {
        return std::unexpected("not a colour: " + word);
    }
    // Alpha starts at 1 because the six-digit form never reaches the fourth channel.
    std::array<double, 4> channels = {0, 0, 0, 1};
    // Each pass reads two hex digits after the "#": seven characters give three passes, nine give
    // four. In "#ff8000" the second pass reads "80", which is 128 / 255, about 0.502.
    for (std::size_t i = 0; i * 2 + 1 < word.size(); ++i) {
        unsigned value = 0;
        const char* first = word.data() + 1 + i * 2;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        if (error != std::errc() || end != first + 2) {
            return std::unexpected("not a colour: " + word);
        }
        channels[i] = value / 255.0;
    }
    return Colour{channels[0], channels[1], channels[2], channels[3]};
}

std::expected<Figure, std::string> figure(const std::vector<std::string>& words) {
    struct Kind {
        std::string_view name;
        Shape shape;
        std::size_t numbers;
    };
    // The last column is how many numbers the figure takes. It must not exceed the five slots of
    // Figure::n, which the loop below fills without a check of its own.
    static constexpr Kind kinds[] = {{"rect", Shape::rect, 4},
                                     {"rrect", Shape::rrect, 5},
                                     {"circle", Shape::circle, 3},
                                     {"ring", Shape::ring, 4},
                                     {"line", Shape::line, 5}};
    if (words.size() < 3 || (words[1] != "fill" && words[1] != "erase")) {
        return std::unexpected("expected fill or erase and a figure");
    }
    Figure f;
    f.erase = words[1] == "erase";
    const Kind* kind = nullptr;
    for (const auto& k : kinds) {
        if (words[2] == k.name) {
            kind = &k;
        }
    }
    if (kind == nullptr) {
        return std::unexpected("unknown figure: " + words[2]);
    }
    f.shape = kind->shape;
    // With too few words this unsigned subtraction wraps round, so the size test in the condition
    // below has to come first. For "icon fill circle 8 8 4 #ff0000" it gives 7 - 3 - 3 = 1 colour.
    const std::size_t colours = words.size() - 3 - kind->numbers;
    if (words.size() < 3 + kind->numbers || (f.erase && colours != 0) ||
        (!f.erase && colours != 1 && colours != 2)) {
        return std::unexpected("wrong number of values for " + words[2]);
    }
    for (std::size_t i = 0; i < kind->numbers; ++i) {
        const auto value = number(words[3 + i]);
        if (!value) {
            return std::unexpected(value.error());
        }
        f.n[i] = *value;
    }
    if (!f.erase) {
        const auto from = colour(words[3 + kind->numbers]);
        if (!from) {
            return std::unexpected(from.error());
        }
        f.from = *from;
        // A single colour is stored at both ends, so painting needs no separate case for a plain
        // fill.
        f.to = *from;
        if (colours == 2) {
            const auto to = colour(words[4 + kind->numbers]);
            if (!to) {
                return std::unexpected(to.error());
            }
            f.to = *to;
        }
    }
    return f;
}

} // namespace

std::expected<Drawing, std::string> parse_drawing(std::string_view text) {
    Drawing drawing;
    std::istringstream lines{std::string(text)};
    std::string line;
    // The counter advances on skipped lines too, so messages give the line's place in the text.
    for (int number_of_line = 1; std::getline(lines, line); ++number_of_line) {
        // Colours begin with "#" too, so only a line that begins with "#" is a comment.
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        // Reached by a line holding other white space only, such as a lone carriage return, which
        // the search above does not skip.
        if (words.empty()) {
            continue;
        }
        const auto where = "line " + std::to_string(number_of_line) + ": ";
        if (words[0] == "canvas" && words.size() == 2) {
            const auto units = number(words[1]);
            if (!units || *units <= 0) {
                return std::unexpected(where + "bad canvas size");
            }
            drawing.canvas = *units;
        } else if (words[0] == "icon" || words[0] == "emblem") {
            const auto f = figure(words);
            if (!f) {
                return std::unexpected(where + f.error());
            }
            (words[0] == "icon" ? drawing.icon : drawing.emblem).push_back(*f);
        } else {
            return std::unexpected(where + "unknown statement " + words[0]);
        }
    }
    // The field starts at 0 and zero or negative sizes are refused above, so this catches a text
    // without a canvas statement.
    if (drawing.canvas <= 0) {
        return std::unexpected("the drawing names no canvas size");
    }
    return drawing;
}

} // namespace scribolt::tools
