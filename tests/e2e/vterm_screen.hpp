#pragma once
// A terminal emulator (libvterm) that the tests feed the display's bytes into and then read like
// a person reads the screen: glyphs, colours, cursor, and what else the bytes did to the terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

struct VTerm;
struct VTermScreen;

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

class VtScreen {
 public:
  VtScreen(int rows, int columns);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  ScreenCell cell(int row, int column) const;
  // The row's glyphs as UTF-8, trailing blanks dropped.
  std::string row_text(int row) const;
  // Whether the row is a double-width line (DECDWL): its cells are then columns() / 2 wide ones.
  bool double_width_row(int row) const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  // Lines the terminal moved into its scrollback.
  int scrollback_lines() const { return scrollback_lines_; }
  // Sequences the emulator did not recognise, titles set, bells rung, alternate screen entered.
  int unrecognised() const { return unrecognised_; }
  int titles_set() const { return titles_set_; }
  int bells() const { return bells_; }
  bool alternate_screen() const { return alternate_screen_; }
  // What the terminal answered to queries since the last call, to be sent back to the program.
  std::string take_answers() { return std::exchange(answers_, {}); }

 private:
  static int on_settermprop(int prop, void* value, void* user);
  static int on_sb_pushline(int cols, const void* cells, void* user);
  static int on_bell(void* user);
  static int on_unrecognised(void* user);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  int scrollback_lines_ = 0;
  int unrecognised_ = 0;
  int titles_set_ = 0;
  int bells_ = 0;
  bool alternate_screen_ = false;
  std::string answers_;
};

}  // namespace vz::testing
