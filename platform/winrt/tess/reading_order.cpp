#include "reading_order.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>

namespace winrt::tess {
namespace {

// Groups lines into rows, top to bottom, and joins each row left to right: the order in which a
// reader sees table cells and dialog fields, which the engine's block-by-block order breaks up.
// A line joins a row when it overlaps the row's first line by more than half the taller of the
// two, so that a tall box around two lines never pulls its neighbours into one row.
std::vector<Line> order_by_position(std::vector<Line> lines) {
    std::ranges::stable_sort(
        lines, [](const Line& a, const Line& b) { return a.top + a.bottom < b.top + b.bottom; });
    std::vector<std::vector<Line>> rows;
    for (auto& line : lines) {
        if (!rows.empty()) {
            const Line& anchor = rows.back().front();
            const int overlap =
                std::min(anchor.bottom, line.bottom) - std::max(anchor.top, line.top);
            const int taller = std::max(anchor.bottom - anchor.top, line.bottom - line.top);
            if (taller > 0 && overlap * 2 > taller) {
                rows.back().push_back(std::move(line));
                continue;
            }
        }
        rows.emplace_back();
        rows.back().push_back(std::move(line));
    }
    std::vector<Line> ordered;
    for (auto& row : rows) {
        std::ranges::stable_sort(row, [](const Line& a, const Line& b) { return a.left < b.left; });
        Line joined = std::move(row.front());
        for (std::size_t i = 1; i < row.size(); ++i) {
            // Lines that share a row are apart, in columns or fields: a space stays between them.
            joined.text += " " + row[i].text;
        }
        ordered.push_back(std::move(joined));
    }
    return ordered;
}

// A word of a mark or two and nothing else: a bar, a dash, a quote, a point, an ideographic
// comma. Standing alone in the gap between columns, such a word is a rule drawn there or a
// speck, not text.
bool is_mark(const WordBox& word) {
    constexpr std::size_t kMostMarks = 2;
    std::size_t marks = 0;
    for (std::size_t pos = 0; pos < word.text.size(); ++marks) {
        const auto lead = static_cast<unsigned char>(word.text[pos]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (pos + length > word.text.size()) {
            return false;
        }
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            c = (c << 6) | (static_cast<unsigned char>(word.text[pos + i]) & 0x3F);
        }
        // ASCII punctuation, general punctuation, CJK symbols and punctuation.
        const bool mark = (c < 0x80 && std::ispunct(static_cast<int>(c)) != 0) ||
                          (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F);
        if (!mark) {
            return false;
        }
        pos += length;
    }
    return marks > 0 && marks <= kMostMarks;
}

// A word made only of vertical bars: a rule drawn between columns or a field's edge.
bool is_bar(const WordBox& word) {
    return !word.text.empty() && std::ranges::all_of(word.text, [](char c) { return c == '|'; });
}

struct LineBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// True when a gap between two of the line's words is wider than twice the line's height: the
// gap between the cells of a table row, which the words of running text never leave.
bool has_cell_gap(const Line& line) {
    const int height = line.bottom - line.top;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        if (line.words[i].left - line.words[i - 1].right > 2 * height) {
            return true;
        }
    }
    return false;
}

// A block is a column of running text when it holds at least three lines and its lines are
// typically long: many times as wide as they are high, as the lines of an article's column are
// and the labels, fields and cells of a screen are not; nor is a block whose lines are mostly
// the cells of table rows.
bool is_text_column(const std::vector<const Line*>& lines) {
    constexpr std::size_t kMinLines = 3;
    constexpr double kMinAspect = 12.0;
    if (lines.size() < kMinLines) {
        return false;
    }
    std::vector<double> aspects;
    std::size_t rows_of_cells = 0;
    for (const Line* line : lines) {
        aspects.push_back(static_cast<double>(line->right - line->left) /
                          std::max(1, line->bottom - line->top));
        rows_of_cells += has_cell_gap(*line) ? 1 : 0;
    }
    if (rows_of_cells * 2 > lines.size()) {
        return false;
    }
    std::ranges::nth_element(aspects,
                             aspects.begin() + static_cast<std::ptrdiff_t>(aspects.size() / 2));
    return aspects[aspects.size() / 2] >= kMinAspect;
}

// The lines of a page with columns in reading order. The columns are the spans across the page
// of the columns of running text; a line within one span belongs to that column, and one across
// several, such as a heading over them, ends the columns above it. Between such lines each
// column is read down, left to right, its lines in rows.
std::vector<Line> read_by_columns(std::vector<Line> lines, std::vector<LineBox> columns) {
    std::ranges::sort(columns, [](const LineBox& a, const LineBox& b) { return a.left < b.left; });
    std::vector<std::pair<int, int>> spans;
    for (const auto& column : columns) {
        if (!spans.empty() && column.left < spans.back().second) {
            spans.back().second = std::max(spans.back().second, column.right);
        } else {
            spans.emplace_back(column.left, column.right);
        }
    }
    // The span a line falls in, or -1 when it reaches over more than one.
    const auto span_of = [&](const auto& line) {
        int found = -1;
        int nearest = 0;
        int nearest_distance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const auto [left, right] = spans[i];
            if (std::min(right, line.right) - std::max(left, line.left) > 0) {
                if (found >= 0) {
                    return -1;
                }
                found = static_cast<int>(i);
            }
            const int centre = (line.left + line.right) / 2;
            const int distance = centre < left    ? left - centre
                                 : centre > right ? centre - right
                                                  : 0;
            if (distance < nearest_distance) {
                nearest_distance = distance;
                nearest = static_cast<int>(i);
            }
        }
        return found >= 0 ? found : nearest;
    };
    // A rule or a speck alone in the gap between columns is no part of the lines beside it:
    // a vertical bar there, or another mark that stands apart from the words on either side,
    // by a line's height together; the marks of a heading over the columns stand closer.
    for (auto& line : lines) {
        const int height = line.bottom - line.top;
        std::vector<WordBox> kept;
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            const WordBox& word = line.words[i];
            const bool in_gap = std::ranges::none_of(spans, [&](const auto& span) {
                return std::min(span.second, word.right) - std::max(span.first, word.left) > 0;
            });
            const int before = i > 0 ? word.left - line.words[i - 1].right : height;
            const int after =
                i + 1 < line.words.size() ? line.words[i + 1].left - word.right : height;
            if (!(is_mark(word) && in_gap && (is_bar(word) || before + after >= height))) {
                kept.push_back(word);
            }
        }
        const std::size_t removed = line.words.size() - kept.size();
        line.words = std::move(kept);
        if (removed > 0 && !line.words.empty()) {
            line.text = join_words(line.words);
            line.left = std::ranges::min(line.words, {}, &WordBox::left).left;
            line.right = std::ranges::max(line.words, {}, &WordBox::right).right;
        }
    }
    std::erase_if(lines, [](const Line& line) { return line.text.empty(); });
    std::ranges::stable_sort(lines, [](const Line& a, const Line& b) { return a.top < b.top; });
    std::vector<Line> ordered;
    std::vector<std::vector<Line>> section(spans.size());
    const auto flush = [&] {
        for (auto& column : section) {
            for (auto& line : order_by_position(std::move(column))) {
                ordered.push_back(std::move(line));
            }
            column.clear();
        }
    };
    for (auto& line : lines) {
        const int span = spans.size() > 1 ? span_of(line) : 0;
        if (span >= 0) {
            section[static_cast<std::size_t>(span)].push_back(std::move(line));
            continue;
        }
        // The engine may join the short line of one column with the line beside it in the
        // next into one line; its words, each within one column, are parted again.
        std::vector<Line> parts(spans.size());
        bool parted = !line.words.empty();
        int previous_span = -1;
        int previous_right = 0;
        for (const auto& word : line.words) {
            // A word in the gap between columns belongs to none: the line, a heading over the
            // columns, stays whole.
            const int word_span = span_of(word);
            const bool inside =
                word_span >= 0 &&
                std::min(spans[static_cast<std::size_t>(word_span)].second, word.right) -
                        std::max(spans[static_cast<std::size_t>(word_span)].first, word.left) >
                    0;
            // Where the words pass from one column to the next, a gap at least as wide as
            // the line is high parts them; a heading's words stand closer.
            const bool apart = previous_span < 0 || previous_span == word_span ||
                               word.left - previous_right >= line.bottom - line.top;
            if (!inside || !apart) {
                parted = false;
                break;
            }
            previous_span = word_span;
            previous_right = word.right;
            Line& part = parts[static_cast<std::size_t>(word_span)];
            if (part.words.empty()) {
                part = Line{{},         word.left,       word.top, word.right, word.bottom,
                            line.block, line.confidence, 0,        {}};
            }
            part.left = std::min(part.left, word.left);
            part.top = std::min(part.top, word.top);
            part.right = std::max(part.right, word.right);
            part.bottom = std::max(part.bottom, word.bottom);
            part.words.push_back(word);
        }
        if (!parted) {
            flush();
            ordered.push_back(std::move(line));
            continue;
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].words.empty()) {
                parts[i].words.front().space_before = true;
                parts[i].text = join_words(parts[i].words);
                section[i].push_back(std::move(parts[i]));
            }
        }
    }
    flush();
    return ordered;
}

// The columns of running text found from the gaps between the words rather than from the
// engine's blocks. When the page is read in bands, or the columns are short, the engine may
// cut a column into blocks of a line or two, or join the lines of neighbouring columns into
// one line across the gap; its blocks then show no columns, but the words still do. A gutter
// is a run of positions across the page, at least as wide as a line is high, that the words of
// hardly any line reach into while the lines on both sides do; the columns are the stretches
// between gutters whose parts of lines are long lines of running text. Empty when the page
// shows no two such columns side by side.
std::vector<LineBox> columns_from_gutters(const std::vector<Line>& lines) {
    std::vector<int> heights;
    int page_left = std::numeric_limits<int>::max();
    int page_right = std::numeric_limits<int>::min();
    for (const auto& line : lines) {
        heights.push_back(line.bottom - line.top);
        for (const auto& word : line.words) {
            if (!is_bar(word)) {
                page_left = std::min(page_left, word.left);
                page_right = std::max(page_right, word.right);
            }
        }
    }
    constexpr std::size_t kMinLines = 6;
    if (lines.size() < kMinLines || page_right <= page_left) {
        return {};
    }
    std::ranges::nth_element(heights,
                             heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2));
    const int line_height = std::max(1, heights[heights.size() / 2]);
    // A line across most of the page without a gap as wide as a line is high belongs to no
    // column, a paragraph over the columns or under them; it is left out, so that a page
    // that is partly in columns shows its gutters.
    const auto across = [&](const Line& line) {
        if (10 * (line.right - line.left) < 13 * (page_right - page_left) / 2) {
            return false;
        }
        for (std::size_t i = 1; i < line.words.size(); ++i) {
            if (line.words[i].left - line.words[i - 1].right >= line_height) {
                return false;
            }
        }
        return true;
    };
    std::vector<const Line*> in_columns;
    for (const auto& line : lines) {
        if (!across(line)) {
            in_columns.push_back(&line);
        }
    }
    if (in_columns.size() < kMinLines) {
        return {};
    }
    // How many lines reach each position across the page.
    const auto width = static_cast<std::size_t>(page_right - page_left);
    std::vector<int> reach(width + 1, 0);
    for (const Line* line_in : in_columns) {
        const Line& line = *line_in;
        std::vector<bool> covered(width + 1, false);
        for (const auto& word : line.words) {
            if (is_bar(word)) {
                continue;
            }
            for (int x = std::max(word.left, page_left); x < std::min(word.right, page_right);
                 ++x) {
                covered[static_cast<std::size_t>(x - page_left)] = true;
            }
        }
        for (std::size_t x = 0; x <= width; ++x) {
            reach[x] += covered[x] ? 1 : 0;
        }
    }
    // A heading or a short line over the columns may cross a gutter; a twentieth of the
    // lines may.
    const int few = std::max<int>(1, static_cast<int>(in_columns.size() / 20));
    std::vector<std::pair<int, int>> stretches;
    int start = page_left;
    for (std::size_t x = 0; x <= width;) {
        if (reach[x] > few) {
            ++x;
            continue;
        }
        std::size_t end = x;
        while (end <= width && reach[end] <= few) {
            ++end;
        }
        if (static_cast<int>(end - x) >= line_height && x > 0 && end <= width) {
            stretches.emplace_back(start, page_left + static_cast<int>(x));
            start = page_left + static_cast<int>(end);
        }
        x = end;
    }
    stretches.emplace_back(start, page_right);
    if (stretches.size() < 2) {
        return {};
    }
    // The parts of the lines within each stretch.
    std::vector<std::vector<Line>> parts(stretches.size());
    for (const Line* line_in : in_columns) {
        const Line& line = *line_in;
        std::vector<Line> pieces(stretches.size());
        for (const auto& word : line.words) {
            if (is_bar(word)) {
                continue;
            }
            for (std::size_t i = 0; i < stretches.size(); ++i) {
                if (word.left >= stretches[i].first - line_height &&
                    word.right <= stretches[i].second + line_height) {
                    Line& piece = pieces[i];
                    if (piece.words.empty()) {
                        piece.left = word.left;
                        piece.top = word.top;
                        piece.right = word.right;
                        piece.bottom = word.bottom;
                    }
                    piece.left = std::min(piece.left, word.left);
                    piece.top = std::min(piece.top, word.top);
                    piece.right = std::max(piece.right, word.right);
                    piece.bottom = std::max(piece.bottom, word.bottom);
                    piece.words.push_back(word);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            if (!pieces[i].words.empty()) {
                parts[i].push_back(std::move(pieces[i]));
            }
        }
    }
    std::vector<LineBox> columns;
    for (const auto& stretch_parts : parts) {
        std::vector<const Line*> members;
        for (const auto& part : stretch_parts) {
            members.push_back(&part);
        }
        if (!is_text_column(members)) {
            continue;
        }
        LineBox box{members.front()->left, members.front()->top, members.front()->right,
                    members.front()->bottom};
        for (const Line* part : members) {
            box = {std::min(box.left, part->left), std::min(box.top, part->top),
                   std::max(box.right, part->right), std::max(box.bottom, part->bottom)};
        }
        columns.push_back(box);
    }
    return columns;
}

// True where two of the columns of running text of about the same width stand side by side,
// apart and overlapping for at least half the shorter one's height. A column of long lines
// beside a narrower one is a table or a list of options, whose rows are read across.
bool side_by_side(const std::vector<LineBox>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        for (std::size_t j = i + 1; j < columns.size(); ++j) {
            const LineBox& a = columns[i];
            const LineBox& b = columns[j];
            const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const int shorter = std::min(a.bottom - a.top, b.bottom - b.top);
            const int narrower = std::min(a.right - a.left, b.right - b.left);
            const int wider = std::max(a.right - a.left, b.right - b.left);
            if ((a.right <= b.left || b.right <= a.left) && overlap * 2 >= shorter &&
                narrower * 5 >= wider * 3) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<Line> reading_order(std::vector<Line> lines) {
    std::map<int, std::vector<const Line*>> blocks;
    for (const auto& line : lines) {
        blocks[line.block].push_back(&line);
    }
    std::map<int, bool> column;
    std::vector<LineBox> columns;
    for (const auto& [block, members] : blocks) {
        column[block] = is_text_column(members);
        if (column[block]) {
            LineBox box{members.front()->left, members.front()->top, members.front()->right,
                        members.front()->bottom};
            for (const Line* line : members) {
                box = {std::min(box.left, line->left), std::min(box.top, line->top),
                       std::max(box.right, line->right), std::max(box.bottom, line->bottom)};
            }
            columns.push_back(box);
        }
    }
    // A block whose lines the engine joined across the gap between two columns reaches over
    // both; it is no column itself, and taken for one it would merge them into one.
    const auto overlap_across = [](const LineBox& a, const LineBox& b) {
        return std::min(a.right, b.right) - std::max(a.left, b.left) > 0;
    };
    std::vector<LineBox> apart_columns;
    for (const auto& candidate : columns) {
        bool spans_gap = false;
        for (const auto& a : columns) {
            for (const auto& b : columns) {
                spans_gap = spans_gap || (a.right <= b.left && overlap_across(candidate, a) &&
                                          overlap_across(candidate, b));
            }
        }
        if (!spans_gap) {
            apart_columns.push_back(candidate);
        }
    }
    columns = std::move(apart_columns);
    // A page is read by columns only where two columns of running text stand side by side;
    // where the engine's blocks show none, the gaps between the words may.
    if (!side_by_side(columns)) {
        columns = columns_from_gutters(lines);
        if (!side_by_side(columns)) {
            return order_by_position(std::move(lines));
        }
    }
    return read_by_columns(std::move(lines), std::move(columns));
}

// The text of the lines in reading order, one a line.
std::string text_of(std::vector<Line> lines, const RecognizeOptions& options) {
    if (options.order_by_position) {
        lines = reading_order(std::move(lines));
    }
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line.text;
    }
    return text;
}

} // namespace winrt::tess
