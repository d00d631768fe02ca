#include "stacked_lines.h"
#include "bands.h"
#include "engine_setup.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace winrt::tess {
namespace {

// A line of vertical text is this many times as high as it is wide at the least; a column of
// line numbers is far more.
constexpr int kTallness = 4;
// Below this confidence (0 to 100) a vertical line is taken for a misread column of items.
constexpr double kMisreadBelow = 70.0;

bool is_stacked(const Line& line) {
    return line.bottom - line.top >= kTallness * (line.right - line.left) &&
           line.confidence < kMisreadBelow;
}

struct Group {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::vector<std::size_t> members;
    double confidence = 0.0;
    int chars = 0;
};

} // namespace

void reread_stacked_lines(std::vector<Line>& lines, Pix* page, double scale, const std::string& key,
                          int thresholding, const RecognizeOptions& options) {
    // Neighbouring stacks, the tens and the units of the numbers, are one group; so are stacks
    // one under the other, which the bands may have parted.
    std::vector<Group> groups;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (!is_stacked(line)) {
            continue;
        }
        const int width = line.right - line.left;
        auto near = std::ranges::find_if(groups, [&](const Group& group) {
            return line.left <= group.right + 2 * width && line.right >= group.left - 2 * width;
        });
        if (near == groups.end()) {
            groups.push_back({line.left, line.top, line.right, line.bottom, {}, 0.0, 0});
            near = groups.end() - 1;
        }
        near->left = std::min(near->left, line.left);
        near->top = std::min(near->top, line.top);
        near->right = std::max(near->right, line.right);
        near->bottom = std::max(near->bottom, line.bottom);
        near->members.push_back(i);
        near->confidence += line.confidence * line.chars;
        near->chars += line.chars;
    }
    if (groups.empty()) {
        return;
    }
    std::vector<bool> replaced(lines.size(), false);
    std::vector<Line> rows;
    for (const Group& group : groups) {
        // The items of the column that the vertical line left out stand beside the rows of
        // text next to it, so the column is read over the height of those rows, across the
        // blank rows between paragraphs too. The text
        // beside stays out: the column is cut a little short of it on the right, and it gets
        // its own width again on the left for numbers of more digits, which align right.
        const int width = group.right - group.left;
        int top = group.top;
        int bottom = group.bottom;
        int text_left = pixGetWidth(page);
        int text_height = 0;
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const Line& line = lines[i];
                const int height = line.bottom - line.top;
                if (is_stacked(line) || line.left < group.right || line.top > bottom + 4 * height ||
                    line.bottom < top - 4 * height) {
                    continue;
                }
                text_left = std::min(text_left, line.left);
                text_height = std::max(text_height, height);
                if (line.top < top || line.bottom > bottom) {
                    top = std::min(top, line.top);
                    bottom = std::max(bottom, line.bottom);
                    grown = true;
                }
            }
        }
        // A numbered row past the last row of text, or before the first, is blank beside its
        // number; the column's ends reach a line's height or two further.
        const int reach = std::max(width, text_height);
        top -= 2 * reach;
        bottom += 2 * reach;
        constexpr l_int32 kBorder = 16;
        const int pad = std::max(2, width / 4);
        const int left = std::max(0, group.left - width - pad);
        top = std::max(0, top - pad);
        const int right =
            std::min(pixGetWidth(page),
                     std::max(group.right + pad,
                              std::min(group.right + width, (group.right + text_left) / 2)));
        bottom = std::min(pixGetHeight(page), bottom + pad);
        if (right <= left || bottom <= top) {
            continue;
        }
        BoxPtr box(boxCreate(left, top, right - left, bottom - top));
        PixPtr clipped(box ? pixClipRectangle(page, box.get(), nullptr) : nullptr);
        PixPtr framed(clipped ? pixAddBorder(clipped.get(), kBorder, 255) : nullptr);
        if (framed == nullptr) {
            continue;
        }
        // A single uniform block of text: rows only, no vertical lines.
        constexpr int kSingleBlock = 6;
        Lines read = with_engine(key, options.serial_engine, [&](tesseract::TessBaseAPI& api) {
            set_picture(api, framed.get(), scale, kSingleBlock, thresholding, options);
            if (!recognize_set(api, framed.get(), scale, kSingleBlock, thresholding, options)) {
                return Lines(std::unexpected(kFail));
            }
            return Lines(read_lines(api, 0, left - kBorder, top - kBorder));
        });
        if (!read || read->empty()) {
            continue;
        }
        double weighed = 0.0;
        int chars = 0;
        for (const Line& row : *read) {
            weighed += row.confidence * row.chars;
            chars += row.chars;
        }
        const double before = group.chars > 0 ? group.confidence / group.chars : 0.0;
        if (chars == 0 || weighed / chars <= before) {
            continue;
        }
        for (const std::size_t i : group.members) {
            replaced[i] = true;
        }
        // The rows keep the block of the first line they replace, so that a reading by blocks
        // finds them where the column was.
        for (Line& row : *read) {
            row.block = lines[group.members.front()].block;
            rows.push_back(std::move(row));
        }
    }
    std::vector<Line> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!replaced[i]) {
            kept.push_back(std::move(lines[i]));
        }
    }
    // Items that the first reading found as lines of their own are not taken twice.
    const auto read_already = [&](const Line& row) {
        return std::ranges::any_of(kept, [&](const Line& line) {
            return std::ranges::any_of(line.words, [&](const WordBox& word) {
                const int across = std::min(word.right, row.right) - std::max(word.left, row.left);
                const int down = std::min(word.bottom, row.bottom) - std::max(word.top, row.top);
                return across > 0 && down > 0 &&
                       2 * static_cast<long>(across) * down >=
                           static_cast<long>(row.right - row.left) * (row.bottom - row.top);
            });
        });
    };
    for (Line& row : rows) {
        if (!read_already(row)) {
            kept.push_back(std::move(row));
        }
    }
    lines = std::move(kept);
}

} // namespace winrt::tess
