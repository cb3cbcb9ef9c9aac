#pragma once
// A terminal screen that the tests feed the display's bytes into and then read like a person reads
// the screen: glyphs, colours, cursor, and what else the bytes did to the terminal. Two stand
// behind it: libvterm (vterm_screen.*) and a model of the DEC rules as xterm follows them
// (dec_screen.*), which differ where libvterm is lenient.
#include <cstdint>
#include <string>
#include <string_view>

namespace vz::testing {

struct ScreenColour {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool is_default = false;  // the terminal's own default colour, not one that was set
  int index = -1;           // the 256-colour index it was set by, -1 for direct colour
  // The same colour as seen on the screen (however it was named).
  friend bool operator==(const ScreenColour& x, const ScreenColour& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.is_default == y.is_default;
  }
};

struct ScreenCell {
  char32_t glyph = U' ';
  ScreenColour fg;
  ScreenColour bg;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

class TerminalScreen {
 public:
  virtual ~TerminalScreen() = default;

  // Takes the bytes the program wrote.
  virtual void feed(std::string_view bytes) = 0;
  // The terminal's window takes a new size.
  virtual void resize(int rows, int columns) = 0;

  virtual int rows() const = 0;
  virtual int columns() const = 0;
  virtual ScreenCell cell(int row, int column) const = 0;
  // Whether the row is a double-width line (DECDWL): its cells are then columns() / 2 wide ones.
  virtual bool double_width_row(int row) const = 0;
  virtual int cursor_row() const = 0;
  virtual int cursor_column() const = 0;
  virtual bool cursor_visible() const = 0;
  // Lines the terminal moved into its scrollback.
  virtual int scrollback_lines() const = 0;
  // Sequences the terminal did not recognise.
  virtual int unrecognised() const = 0;

  // The row's glyphs as UTF-8, trailing blanks dropped.
  std::string row_text(int row) const;
};

}  // namespace vz::testing
