#include "platform/terminal/terminfo.hpp"

// term.h defines macros named after every capability (columns, lines, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace vz::term {

TerminfoFacts read_terminfo(const char* term) {
  TerminfoFacts facts;
  if (term == nullptr || *term == '\0') return facts;
  int error = 0;
  // Standard error as the terminal: setupterm only asks it for the window size.
  if (setupterm(term, 2, &error) != OK) return facts;
  facts.known = true;
  facts.colours = tigetnum("colors");
  const char* cup = tigetstr("cup");
  // tigetstr answers (char*)-1 for a name that is not a string capability: terminfo's own
  // convention, compared here and never dereferenced.
  facts.cursor_addressing =
      cup != nullptr && cup != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
  del_curterm(cur_term);
  return facts;
}

}  // namespace vz::term
