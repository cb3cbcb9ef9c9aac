#pragma once
// A model of a VT100-family screen as xterm keeps it, written from the DEC rules for the sequences
// the display sends, where libvterm is lenient: an erased cell (ED, EL, ECH, and the lines IND,
// RI, LF, IL and DL bring in) takes no attribute but the background colour, and, where the
// terminal has no background colour erase, not even that (the default background, as kitty and
// GNU screen show it); IL and DL put the cursor on the left margin; a scroll region of fewer than
// two rows is refused; left and right margins (DECLRMM, DECSLRM) bound scrolls, IL and DL. Bytes
// the model does not know count as unrecognised, so a test sees a sequence the writer should not
// send.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_screen.hpp"

namespace vz::testing {

class DecScreen : public TerminalScreen {
 public:
  // background_erase: erases and scrolled-in lines take the current background (terminfo bce).
  DecScreen(int rows, int columns, bool background_erase = true);

  void feed(std::string_view bytes) override;
  void resize(int rows, int columns) override;

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  ScreenCell cell(int row, int column) const override;
  bool double_width_row(int row) const override;
  int cursor_row() const override { return row_; }
  int cursor_column() const override { return column_; }
  bool cursor_visible() const override { return cursor_visible_; }
  int scrollback_lines() const override { return scrollback_lines_; }
  int unrecognised() const override { return unrecognised_; }
  bool left_right_margins() const { return margin_mode_; }

 private:
  enum class State { ground, escape, escape_hash, escape_charset, csi, string, string_escape };
  struct Line {
    std::vector<ScreenCell> cells;
    bool wide = false;
  };

  void byte(unsigned char b);
  void control(unsigned char b);
  void escape(unsigned char b);
  void csi(unsigned char final_byte);
  void sgr();
  void set_mode(bool on);
  void print(char32_t glyph);
  int width(int row) const { return lines_[static_cast<std::size_t>(row)].wide ? columns_ / 2 : columns_; }
  int param(std::size_t i, int fallback) const;
  ScreenCell erased() const;
  void erase(int row, int from, int to);
  bool inside_margins() const;
  // Moves the lines top..bottom of columns left..right up (or down) by n, blank lines coming in.
  void scroll(int top, int bottom, int n, bool up);
  void index();
  void reverse_index();
  void home();

  int rows_;
  int columns_;
  bool background_erase_;
  std::vector<Line> lines_;
  ScreenCell pen_;
  int row_ = 0;
  int column_ = 0;
  bool pending_wrap_ = false;
  int top_ = 0;
  int bottom_ = 0;
  bool margin_mode_ = false;
  int left_ = 0;
  int right_ = 0;
  bool cursor_visible_ = true;
  bool alternate_ = false;
  int scrollback_lines_ = 0;
  int unrecognised_ = 0;

  State state_ = State::ground;
  std::string params_;
  std::vector<int> numbers_;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

}  // namespace vz::testing
