#pragma once
// The oracle of the frame writer's tests and fuzzer: what a terminal must show for the adapter.
#include <string>

#include "pc/text_adapter.hpp"
#include "terminal_screen.hpp"

namespace vz::testing {

// Compares every cell of the terminal with what the adapter says it must show (the PC screen in
// the middle with the border colour around it, or its top-left part and the size notice in the
// last row where the terminal is too small); returns the first difference found, or "". Colours
// are direct (24-bit) or the nearest of 256; dwl_drawn: the writer drew 40 columns as
// double-width lines.
std::string difference(const TextAdapter& video, const TerminalScreen& screen, bool direct, bool dwl_drawn = false);

// The same for one-colour output (40 columns two terminal columns per cell): no colour anywhere,
// reverse video where a cell's background is lighter than its foreground in the palette in effect,
// bold for the foregrounds 8 to 15, blinking as the adapter says, a glyph in its background's own
// colour blank, the border plain and the size notice reversed.
std::string one_colour_difference(const TextAdapter& video, const TerminalScreen& screen);

}  // namespace vz::testing
