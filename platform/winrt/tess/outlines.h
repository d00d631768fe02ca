#pragma once

// The parts of a screen that are drawn around or beside text but are not text: the outlines of
// fields and buttons, and checkboxes and radio buttons. The engine reads an outline's sides as
// "|" and a box or a button as a letter ("O", "@", "B"), so they are erased before recognition.

#include "pix.h"

namespace winrt::tess {

// What was erased from a picture.
struct Erased {
    int outlines = 0;
    int marks = 0;
    int rules = 0;
};

// Erases, in a grey picture of dark text on light, the outlines of fields and buttons (thin
// rectangular frames, square or rounded) and the checkboxes and radio buttons in front of
// labels (small squares and circles, hollow or filled), painting each over with the background
// around it. Given the height of the picture's typical text line, long thin upright lines (the
// borders of menus and tables) are erased too.
Erased erase_outlines(Pix* grey, double line_height);

} // namespace winrt::tess
