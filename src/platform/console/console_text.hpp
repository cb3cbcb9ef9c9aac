#pragma once
// The PC screen's text as a command leaves it on a terminal: what the console printed last (the
// end text, the usage text, a start-up message), for the shell's screen below the command.
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"

namespace vz {

// The lines the screen shows, as UTF-8 text without colours, trailing blanks dropped: the lines
// printed since the console was last cleared, each whole (a terminal wider than the PC screen
// wraps them at its own width, not at column 80), when the screen holds exactly what they left on
// it; else the screen's rows down to the last one that holds a glyph. Empty for a blank screen.
std::vector<std::string> console_lines_shown(const TextAdapter& video, std::span<const std::string> printed);

}  // namespace vz
