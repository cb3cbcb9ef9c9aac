#pragma once
// Turns the text adapter into terminal output: the frame layout says what each terminal cell
// should show, and the writer, which keeps what the terminal shows now (its cells, line widths,
// pen, cursor and scroll region), writes only what differs, moving rows with terminal scrolls
// where the adapter scrolled. Pure: bytes out, no I/O, so tests can feed the output to a terminal
// emulator.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/terminal/frame_layout.hpp"

namespace vz::term {

class FrameWriter {
 public:
  // A cell whose look the terminal does not say: it differs from every wanted cell.
  static constexpr char32_t kUnknown = 0xFFFFFFFF;

  static constexpr int kMaxRows = FrameLayout::kMaxRows;
  static constexpr int kMaxColumns = FrameLayout::kMaxColumns;
  // A frame of more bytes than this is framed by synchronized-update marks (DECSET 2026). A
  // smaller one, written in one write, fits one read of a pseudo-terminal (4 KB) and reaches the
  // terminal whole, so it is never shown half-drawn and the 16 bytes of the marks buy nothing.
  static constexpr std::size_t kTearBytes = 4096;

  explicit FrameWriter(TerminalTraits traits) : layout_(traits) {}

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

  // The bytes that reset what frames set (esc::kFrameReset). Empty when no frame was drawn. The
  // terminal's own cursor style is given back by the session, which asked for it.
  std::string reset() const;

  // True when the last frames set a cursor style (DECSCUSR).
  bool cursor_style_sent() const { return shape_known_; }

  // The terminal has left and right margins (it answered DECRQM for DECLRMM): a line step in a
  // terminal wider than the PC screen then moves only the screen's columns, and the new row is
  // filled in its own background, so only its glyphs are written.
  void allow_margins(bool allowed) { margins_allowed_ = allowed; }

 private:
  // A cell of the PC screen's columns: its glyph (kUnknown as kUnknownShown) and its colour codes as
  // indices into codes_, the foreground's top bit for blinking.
  struct ShownCell {
    char16_t glyph = u' ';
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
  };
  struct Pen {
    ColourCode fg = 0;
    ColourCode bg = 0;
    bool blink = false;
    bool fg_known = false;
    bool bg_known = false;
  };

  bool row_unchanged(int r) const;
  void start_full_redraw(std::string& out);
  void apply_scroll(std::string& out, const ScrollRecord& s, bool every_row);
  void fill_for_scroll(std::string& out, int fill_row, int from, int to);
  // Scrolls the PC screen's columns left..right of rows top..bottom within left and right
  // margins; false when the margins cannot be used (then nothing was sent).
  bool scroll_in_margins(std::string& out, const ScrollRecord& s, int top, int bottom, int fill_row);
  void leave_margins(std::string& out);
  bool margins_set() const { return margin_left_ >= 0; }
  // Whether a move along the row from the cursor to column crosses a margin, where CUF and CUB stop.
  bool crosses_margin(int column) const {
    if (!margins_set()) return false;
    return (cursor_column_ <= margin_right_) != (column <= margin_right_) ||
           (cursor_column_ >= margin_left_) != (column >= margin_left_);
  }
  void set_scroll_region(std::string& out, int top, int bottom);
  // What the writer knows after a sequence that puts the cursor home (an erase, DECSTBM, DECSLRM).
  void cursor_went_home() {
    cursor_row_ = 0;
    cursor_column_ = 0;
    cursor_known_ = true;
  }
  void draw_changes(std::string& out);
  // Draws the row's changed cells in columns from..end-1, or (pen_only) only those the pen draws as
  // it is.
  void draw_row(std::string& out, int r, bool pen_only, int from, int end);
  void set_line(std::string& out, int r);
  void place_cursor(std::string& out, const TextAdapter& video);
  void move_to(std::string& out, int row, int column);
  bool rewrite_fits(int row, int from, int to, int max_bytes);
  void use_colours(std::string& out, const TermCell& cell);
  void use_one_colour(std::string& out, const TermCell& cell);
  void use_background(std::string& out, ColourCode bg);
  // The terminal's own default background, which an erase gives where the terminal has no
  // background colour erase: no wanted cell has it, so such cells are always drawn again.
  static constexpr ColourCode kDefaultBackground = 0x10000000;
  // Whether an erase shows cells of background bg: in one colour it shows plain cells only, and
  // without background colour erase none in a colour.
  bool erasable(ColourCode bg) const {
    return layout_.traits().one_colour ? bg == kOneColourFlag : layout_.traits().background_erase;
  }
  // The background that an erase or a scroll gives cells, with the pen as it is.
  ColourCode erased_background() const {
    if (layout_.traits().one_colour) return kOneColourFlag;
    return layout_.traits().background_erase ? pen_.bg : kDefaultBackground;
  }
  bool pen_fits(const TermCell& cell) const {
    if (!pen_.bg_known || pen_.bg != cell.bg) return false;
    if (cell.glyph == kBlankGlyph) return true;
    return pen_.fg_known && pen_.fg == cell.fg && pen_.blink == cell.blink;
  }
  void put_glyph(std::string& out, const TermCell& cell);
  // Draws one cell of row r at column c: the cursor moved and the colours set where they must be.
  void draw_cell(std::string& out, int r, int c, const TermCell& cell) {
    if (!(cursor_known_ && cursor_row_ == r && cursor_column_ == c)) move_to(out, r, c);
    if (!pen_fits(cell)) use_colours(out, cell);
    put_glyph(out, cell);
  }
  std::size_t slot_of(int row) const { return static_cast<std::size_t>(shown_row_[static_cast<std::size_t>(row)]); }
  // The cell terminal row r should show at column c: from the row in hand while it is drawn.
  TermCell wanted_at(int row, int column) {
    return row == wanted_row_ ? row_wanted_[static_cast<std::size_t>(column)] : layout_.at(row, column);
  }
  // The record of what terminal row r shows: one cell for all of it, or laid out as the PC screen
  // lies in it (the border's cell on either side of the screen's own cells).
  void show_uniform(int r, const TermCell& cell);
  void expand(int r, TermCell* out) const;
  // drawn: the row was just drawn, so it shows what the layout wants, whose composed cells then
  // give the record of the screen's columns.
  void pack(int r, const TermCell* cells, bool drawn = false);
  bool map_slots();
  // Row to's cells in columns left..right become those row from shows there.
  void move_between(int to, int from, int left, int right);
  ShownCell to_shown(const TermCell& cell);
  // A glyph as a ShownCell keeps it (kUnknown as kUnknownShown), and back.
  static constexpr char16_t kUnknownShown = 0xFFFF;
  static char16_t shown_glyph(char32_t glyph) {
    return static_cast<char16_t>(glyph == kUnknown ? kUnknownShown : glyph);
  }
  static TermCell from_shown(const ShownCell& cell, const ColourCode* codes) {
    const char32_t glyph = cell.glyph == kUnknownShown ? kUnknown : static_cast<char32_t>(cell.glyph);
    return TermCell{glyph, codes[cell.fg & ~kBlinkBit], codes[cell.bg], (cell.fg & kBlinkBit) != 0};
  }
  std::uint8_t code_index(ColourCode code);
  void drop_unused_codes();
  void fill_between(int r, int left, int right, const TermCell& cell);
  int row_width(int r) const { return layout_.row_width(r); }

  FrameLayout layout_;
  bool valid_ = false;
  bool drawn_ = false;  // a frame has been drawn since the writer was made
  int rows_ = 0;
  int columns_ = 0;
  // What the terminal shows: for each slot, a row as one cell, as the PC screen lies in it (the
  // border's cell before start, the screen's own cells in mid_, the border's cell from start +
  // span to end, and no cells from end on: past a double-width line's end), or (where a row is
  // in neither form, as the size notice is) cell by cell.
  struct ShownRow {
    TermCell left;
    TermCell right;
    int start = 0;
    int span = 0;
    int end = 0;
    std::unique_ptr<TermCell[]> whole;
  };
  static constexpr std::size_t kMidColumns = 80;
  std::vector<ShownRow> slots_;
  std::vector<ShownCell> mid_;  // kMidColumns cells for each slot
  // The colour codes of the cells in mid_: a frame of a fade brings new ones, and once there are
  // kMaxCodes those no cell has any more are dropped.
  static constexpr std::size_t kMaxCodes = 128;
  static constexpr std::uint8_t kBlinkBit = 0x80;
  std::vector<ColourCode> codes_;
  static constexpr std::size_t kCodeHints = 256;
  std::array<std::uint8_t, kCodeHints> code_hints_{};
  unsigned drops_ = 0;
  // The index in codes_ of each of the layout's colour slots, once looked up in a frame.
  std::array<std::uint8_t, FrameLayout::kSlots> slot_index_{};
  bool slots_mapped_ = false;
  unsigned slot_drops_ = 0;           // times codes were dropped: the indices looked up before then are stale
  std::vector<int> shown_row_;        // where each terminal row's cells are kept: a scroll moves these
  std::vector<LineWidth> slot_line_;  // the line attribute of each slot
  // The row being drawn, as the terminal shows it and as it should show it, cell by cell.
  std::vector<TermCell> row_shown_;
  std::vector<TermCell> row_wanted_;
  int wanted_row_ = -1;
  std::vector<char> row_dirty_;   // rows that may differ from what the terminal shows
  std::vector<char> pen_first_;   // rows whose cells in the pen's colours are drawn first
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
  // The left and right margins (DECSLRM) left set by a line step; -1 for none. They stay set
  // between frames like the scroll region.
  bool margins_allowed_ = false;
  int margin_left_ = -1;
  int margin_right_ = -1;
};

}  // namespace vz::term
