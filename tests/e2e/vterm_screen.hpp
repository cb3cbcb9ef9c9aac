#pragma once
// A terminal emulator (libvterm) that the tests feed the display's bytes into and then read like
// a person reads the screen: glyphs, colours, cursor, and what else the bytes did to the terminal.
// libvterm 0.1.4 is lenient where a VT100 is not: erased cells keep reverse video, the cursor
// keeps its column after IL and DL, a one-row scroll region is taken, and erases always fill in
// the current background; dec_screen.* is the strict model.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "terminal_screen.hpp"

struct VTerm;
struct VTermScreen;

namespace vz::testing {

class VtScreen : public TerminalScreen {
 public:
  VtScreen(int rows, int columns);
  ~VtScreen() override;
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void feed(std::string_view bytes) override;
  void resize(int rows, int columns) override;

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  ScreenCell cell(int row, int column) const override;
  bool double_width_row(int row) const override;
  int cursor_row() const override;
  int cursor_column() const override;
  bool cursor_visible() const override { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int scrollback_lines() const override { return scrollback_lines_; }
  int unrecognised() const override { return unrecognised_; }
  // Titles set, bells rung, alternate screen entered.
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
