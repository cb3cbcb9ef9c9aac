#pragma once
#include <string_view>

#include "pc/cp437.hpp"

namespace vz {

// Where a console line belongs when the console is plain text rather than a screen.
enum class ConsoleStream { output, error };

// DOS console text output: a teletype with a cursor, wrapping and scrolling.
class Console {
 public:
  virtual ~Console() = default;
  // Clears the screen in the current console colours and puts the cursor at the top left.
  virtual void clear() = 0;
  // Sets the colours of the text printed from now on.
  virtual void set_colours(int foreground, int background) = 0;
  // Prints a code page 437 text at the cursor, then a line end; long text wraps, the screen scrolls.
  virtual void print_line(std::string_view text, ConsoleStream stream = ConsoleStream::output) = 0;
  // The same for a UTF-8 line from outside the PC (a note); a screen shows what code page 437 has
  // of it, "?" for the rest.
  virtual void print_text_line(std::string_view utf8, ConsoleStream stream) {
    print_line(cp437::from_typed_utf8(utf8, '?'), stream);
  }
  // True when the console is the PC screen; false when it is plain text (output not a terminal).
  virtual bool is_screen() const = 0;
};

}  // namespace vz
