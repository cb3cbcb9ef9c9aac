#pragma once
// Turns the text adapter into terminal output: keeps the frame the terminal shows and writes only
// what changed, moving rows with terminal scrolls where the adapter scrolled. Pure: bytes out, no
// I/O, so tests can feed the output to a terminal emulator.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/terminal_colour.hpp"
#include "platform/text_adapter.hpp"

namespace vz::term {

// What the terminal understands beyond the VT220 base.
struct TerminalTraits {
  bool direct_colour = false;  // 24-bit SGR colours (COLORTERM truecolor or 24bit)
  bool cursor_shapes = true;   // DECSCUSR (the Linux console does not know it)
};

// One terminal cell: a glyph in colours. Blanks are kept with foreground 0 and no blinking, since
// neither shows on a blank.
struct TermCell {
  char32_t glyph = U' ';
  ColourCode fg = 0;
  ColourCode bg = 0;
  bool blink = false;
  friend bool operator==(const TermCell&, const TermCell&) = default;
};

// The two terminal glyphs of a 40-column cell, which is two terminal columns wide: line and block
// glyphs continue into the right half so that frames and bars stay unbroken, the half blocks
// cover the half they name, and everything else leaves the right half blank.
std::pair<char32_t, char32_t> wide_cell_glyphs(std::uint8_t ch);

class FrameWriter {
 public:
  explicit FrameWriter(TerminalTraits traits);

  // Forgets what the terminal shows: the next frame clears the screen and draws everything, and
  // sets the cursor style again (a suspension gives the terminal back its own).
  void invalidate() {
    valid_ = false;
    shape_known_ = false;
  }

  // The bytes that take a terminal of rows x columns from the last frame to the adapter's present
  // state (one synchronized update), using the adapter's scrolls since the last frame. Empty when
  // the terminal already shows that state.
  std::string frame(const TextAdapter& video, std::span<const ScrollRecord> scrolls, int rows, int columns);

  // The bytes that end the display: the adapter's screen as plain text in default colours at the
  // top left (trailing blanks dropped), the cursor at the start of the adapter's cursor row, the
  // scroll region and colours reset and the cursor shown. The terminal's own cursor style is
  // given back by the session, which asked for it.
  std::string farewell(const TextAdapter& video, int rows, int columns) const;

  // True when the last frames set a cursor style (DECSCUSR).
  bool cursor_style_sent() const { return shape_known_; }

 private:
  struct Pen {
    ColourCode fg = 0;
    ColourCode bg = 0;
    bool blink = false;
    bool fg_known = false;
    bool bg_known = false;
  };

  // Everything besides the cells that decides how a cell looks.
  struct ColourState {
    std::array<ColourCode, 16> colour{};
    ColourCode border = 0;
    bool blinking = true;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const ColourState&, const ColourState&) = default;
  };

  ColourState colour_state(const TextAdapter& video);
  ColourCode code_of(int slot, Rgb value);
  void compose_row(int r);
  bool row_unchanged(int r) const;
  void start_full_redraw(std::string& out);
  void apply_scroll(std::string& out, const ScrollRecord& s, bool every_row);
  void end_scroll_region(std::string& out);
  void draw_changes(std::string& out);
  void place_cursor(std::string& out, const TextAdapter& video);
  void move_to(std::string& out, int row, int column);
  void use_colours(std::string& out, const TermCell& cell);
  void use_background(std::string& out, ColourCode bg);
  bool pen_fits(const TermCell& cell) const;
  void put_glyph(std::string& out, const TermCell& cell);
  TermCell& shown_at(int row, int column) {
    return shown_[static_cast<std::size_t>(shown_row_[static_cast<std::size_t>(row)] * columns_ + column)];
  }
  // The wanted cell, from the adapter's cells; a row is composed when first asked for.
  const TermCell& wanted_at(int row, int column);

  TerminalTraits traits_;
  std::array<char32_t, 256> glyphs_{};  // the code page 437 glyph table, at hand for every cell
  // The codes of the 16 colours and the border as last worked out (finding the nearest of the
  // 256 colours is worth doing once per palette value, not once per frame).
  std::array<Rgb, 17> code_rgb_{};
  std::array<ColourCode, 17> code_{};
  std::array<bool, 17> code_known_{};
  bool valid_ = false;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<TermCell> shown_;
  std::vector<int> shown_row_;  // where each terminal row's cells are kept in shown_: a scroll moves these
  std::vector<TermCell> wanted_;
  std::vector<char> row_composed_;
  std::vector<char> row_dirty_;  // rows that may differ from what the terminal shows
  ColourState state_;
  ColourState last_state_;
  std::vector<Cell> cells_;       // the adapter's cells for this frame
  std::vector<Cell> last_cells_;  // the adapter's cells the terminal shows, as moved by its scrolls
  Pen pen_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;  // columns_ means "after the last column", where only a move may follow
  bool cursor_known_ = false;
  bool cursor_shown_ = false;
  std::uint16_t shape_sent_ = 0;
  bool shape_known_ = false;
  // The scroll region set by a scroll in this frame (top, bottom), reset before the frame ends.
  int region_top_ = -1;
  int region_bottom_ = -1;
};

}  // namespace vz::term
