#include "platform/terminal/terminfo.hpp"

// term.h defines macros named after every capability (columns, lines, ...): kept to this file.
#include <curses.h>
#include <term.h>

namespace vz::term {

namespace {

// tigetstr answers (char*)-1 for a name that is not a string capability: terminfo's own
// convention, compared here and never dereferenced.
bool has_string(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// ncurses writes RGB as a flag, a number (bits per colour) or a string, as the entry chooses.
bool has_any(const char* name) {
  return tigetflag(name) > 0 || tigetnum(name) > 0 || has_string(name);
}

}  // namespace

TerminfoFacts read_terminfo(const char* term) {
  TerminfoFacts facts;
  if (term == nullptr || *term == '\0') return facts;
  int error = 0;
  // Standard error as the terminal: setupterm only asks it for the window size.
  if (setupterm(term, 2, &error) != OK) return facts;
  facts.known = true;
  facts.colours = tigetnum("colors");
  facts.direct_colour = has_any("RGB") || tigetflag("Tc") > 0;
  facts.cursor_addressing = has_string("cup");
  facts.alternate_screen = has_string("smcup") && has_string("rmcup");
  facts.background_erase = tigetflag("bce") > 0;
  del_curterm(cur_term);
  return facts;
}

}  // namespace vz::term
