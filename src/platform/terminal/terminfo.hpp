#pragma once
// What the terminfo database (ncurses' libtinfo) says about a terminal type.

namespace vz::term {

struct TerminfoFacts {
  bool known = false;              // the database has an entry for the type
  int colours = -1;                // "colors": -1 where the entry names none
  bool direct_colour = false;      // "RGB" (ncurses) or "Tc" (tmux's name): 24-bit SGR colours
  bool cursor_addressing = false;  // "cup": the cursor can be put at any row and column
  bool alternate_screen = false;   // "smcup" and "rmcup": a screen of its own for full-screen programs
  bool background_erase = false;   // "bce": erases and scrolls fill with the current background
};

// The facts of terminal type term (TERM); an unknown or absent type gives known = false.
TerminfoFacts read_terminfo(const char* term);

}  // namespace vz::term
