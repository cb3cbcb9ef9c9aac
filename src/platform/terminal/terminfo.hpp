#pragma once
// What the terminfo database (ncurses' libtinfo) says about a terminal type.

namespace vz::term {

struct TerminfoFacts {
  bool known = false;              // the database has an entry for the type
  int colours = -1;                // "colors": -1 where the entry names none
  bool cursor_addressing = false;  // "cup": the cursor can be put at any row and column
};

// The facts of terminal type term (TERM); an unknown or absent type gives known = false.
TerminfoFacts read_terminfo(const char* term);

}  // namespace vz::term
