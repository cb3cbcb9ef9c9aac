#pragma once
// Turns the text adapter into terminal output: keeps the frame the terminal shows and writes only
// what changed, moving rows with terminal scrolls where the adapter scrolled. The PC screen is
// drawn in the middle of the terminal with the border colour all around it, as a monitor shows the
// overscan around the picture. Pure: bytes out, no I/O, so tests can feed the output to a terminal
// emulator.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/terminal/terminal_colour.hpp"

namespace vz::term {

// What the terminal understands beyond the VT220 base.
struct TerminalTraits {
  ColourDepth depth = ColourDepth::indexed;
  bool cursor_shapes = true;        // DECSCUSR (the Linux console does not know it)
  bool double_width_lines = false;  // DECDWL drawn as wide glyphs (xterm, Konsole, mlterm, ...)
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

// The adapter's screen as the final console text of a program: its rows down to the last one that
// holds a glyph, trailing blanks dropped, each followed by a line end, with no colours: the shell's
// prompt comes below it.
std::string console_text(const TextAdapter& video);

class FrameWriter {
 public:
  // The largest terminal a frame is drawn for; a larger one is drawn in its top-left part of this
  // size (a frame holds a cell for every terminal cell).
  static constexpr int kMaxRows = 512;
  static constexpr int kMaxColumns = 1024;
  // A frame of more bytes than this is framed by synchronized-update marks (DECSET 2026). A
  // smaller one, written in one write, fits one read of a pseudo-terminal (4 KB) and reaches the
  // terminal whole, so it is never shown half-drawn and the 16 bytes of the marks buy nothing.
  static constexpr std::size_t kTearBytes = 4096;

  explicit FrameWriter(TerminalTraits traits);

  // Forgets what the terminal shows: the next frame clears the screen and draws everything, and
  // sets the cursor style again (a suspension gives the terminal back its own).
  void invalidate() {
    valid_ = false;
    shape_known_ = false;
  }

  // The bytes that take a terminal of rows x columns from the last frame to the adapter's present
  // state, using the adapter's scrolls since the last frame. Empty when the terminal already shows
  // that state.
  std::string frame(const TextAdapter& video, std::span<const ScrollRecord> scrolls, int rows, int columns);

  // The bytes that reset what frames have set: scroll region, colours, a hidden cursor. Empty when
  // no frame was drawn. The terminal's own cursor style is given back by the session, which asked
  // for it.
  std::string reset() const;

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

  // Everything besides the cells that decides how a cell looks and where it goes.
  struct ColourState {
    std::array<ColourCode, 16> fg{};
    std::array<ColourCode, 16> bg{};
    ColourCode border = 0;
    bool blinking = true;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const ColourState&, const ColourState&) = default;
  };

  // Where the PC screen lies in the terminal.
  struct Geometry {
    bool wide = false;      // 40 columns, two terminal columns per cell
    bool dwl = false;       // 40 columns, each PC row a double-width line
    bool notice = false;    // too small: the last row holds the size notice
    int row_offset = 0;     // terminal row of PC row 0
    int column_offset = 0;  // cell of PC column 0 in a PC row (a double-width cell on a DWL row)
    int shown_rows = 0;     // PC rows on the terminal
  };

  // Line attributes of a terminal row as the terminal has them.
  enum class Line : std::uint8_t { single, wide };

  ColourState colour_state(const TextAdapter& video);
  Geometry geometry(const TextAdapter& video) const;
  ColourCode code_of(int slot, Rgb666 value, bool background);
  int pc_row_of(int r) const;
  int row_width(int r) const;
  Line wanted_line(int r) const;
  void compose_row(int r);
  void compose_notice(TermCell* out);
  bool row_unchanged(int r) const;
  void start_full_redraw(std::string& out);
  void apply_scroll(std::string& out, const ScrollRecord& s, bool every_row);
  void set_scroll_region(std::string& out, int top, int bottom);
  void draw_changes(std::string& out);
  // Draws the row's changed cells, or (pen_only) only those the pen draws as it is.
  void draw_row(std::string& out, int r, bool pen_only);
  void set_line(std::string& out, int r);
  void place_cursor(std::string& out, const TextAdapter& video);
  void move_to(std::string& out, int row, int column);
  void use_colours(std::string& out, const TermCell& cell);
  void use_background(std::string& out, ColourCode bg);
  bool pen_fits(const TermCell& cell) const;
  void put_glyph(std::string& out, const TermCell& cell);
  std::size_t slot_of(int row) const { return static_cast<std::size_t>(shown_row_[static_cast<std::size_t>(row)]); }
  TermCell& shown_at(int row, int column) {
    return shown_[slot_of(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }
  // The wanted cell, from the adapter's cells; a row is composed when first asked for.
  const TermCell& wanted_at(int row, int column);

  TerminalTraits traits_;
  std::array<char32_t, 256> glyphs_{};  // the code page 437 glyph table, at hand for every cell
  // The codes of the 16 colours (as foreground and as background) and the border as last worked
  // out: finding the nearest of a terminal's colours is worth doing once per palette value, not
  // once per frame.
  struct CodeCache {
    Rgb666 rgb;
    bool dark_only = false;
    bool known = false;
    ColourCode code = 0;
  };
  std::array<CodeCache, 33> codes_{};
  // The size notice's colours: the PC's reverse video, black on light grey.
  ColourCode notice_fg_ = 0;
  ColourCode notice_bg_ = 0;
  bool valid_ = false;
  bool drawn_ = false;  // a frame has been drawn since the writer was made
  int rows_ = 0;
  int columns_ = 0;
  Geometry geo_;
  std::string notice_text_;
  std::vector<TermCell> shown_;
  std::vector<int> shown_row_;   // where each terminal row's cells are kept in shown_: a scroll moves these
  std::vector<Line> slot_line_;  // the line attribute of each slot of shown_
  std::vector<TermCell> wanted_;
  std::vector<char> row_composed_;
  std::vector<char> row_dirty_;  // rows that may differ from what the terminal shows
  std::vector<char> pen_first_;  // rows whose cells in the pen's colours are drawn first
  ColourState state_;
  ColourState last_state_;
  std::vector<Cell> cells_;       // the adapter's cells for this frame
  std::vector<Cell> last_cells_;  // the adapter's cells the terminal shows, as moved by its scrolls
  Pen pen_;
  int cursor_row_ = 0;
  int cursor_column_ = 0;  // the row's width means "after the last cell", where only a move may follow
  bool cursor_known_ = false;
  bool cursor_shown_ = false;
  std::uint16_t shape_sent_ = 0;
  bool shape_known_ = false;
  // The scroll region (top, bottom) left set by a scroll; -1 for none. It stays set between
  // frames, so a run of line steps sets it once.
  int region_top_ = -1;
  int region_bottom_ = -1;
};

}  // namespace vz::term
