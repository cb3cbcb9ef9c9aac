#pragma once
// What the terminal may be sent, decided once at start from the environment and the terminfo
// entry of TERM: the colour depth, whether colours are used at all, the alternate screen, cursor
// addressing and shapes, double-width lines and xterm's Meta mode. The rules are a closed table
// (terminal_facts.cpp): one row per terminal known by a variable of its own, each naming the TERM
// values it holds for, so that a terminal started from another one, which inherits the other's
// variables, does not count as it.
#include <functional>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/terminal/terminal_colour.hpp"
#include "platform/terminal/terminfo.hpp"

namespace vz::term {

struct TerminalFacts {
  // The colours used when there are colours: 24-bit, 256, or 16 (the console's palette or ANSI's).
  ColourDepth depth = ColourDepth::indexed;
  // No colours at all (terminfo colors below 8, or NO_COLOR set and not empty): the text in one
  // colour, reverse and bold standing in for the colours.
  bool one_colour = false;
  bool cursor_addressing = true;    // false: the terminal gets the plain output
  bool alternate_screen = true;     // DECSET 1049 (terminfo smcup/rmcup)
  bool cursor_shapes = true;        // DECSCUSR (the Linux console does not know it)
  bool double_width_lines = false;  // DECDWL drawn as wide glyphs
  bool meta_sends_escape = false;   // xterm's DECSET 1036, so that Alt+letter arrives as Esc, letter
  // Erases and the lines a scroll brings in take the current background (terminfo bce); where not,
  // they show the terminal's default background, so the cells are written instead.
  bool background_erase = true;
  friend bool operator==(const TerminalFacts&, const TerminalFacts&) = default;
};

// An environment variable's value; empty when it is unset.
using Environment = std::function<std::string_view(std::string_view name)>;

// The facts from the environment and what terminfo says of TERM; pure, so a table of cases tests it.
TerminalFacts decide_terminal_facts(const Environment& env, const TerminfoFacts& terminfo);

// The facts of this process's terminal: its environment and the terminfo database.
TerminalFacts terminal_facts_from_environment(const vz::Environment& environment);

}  // namespace vz::term
