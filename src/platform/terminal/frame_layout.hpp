#pragma once
// What each terminal cell should show for the text adapter's present state: the PC screen in the
// middle of the terminal with the border colour all around it (as a monitor shows the overscan
// around the picture), cut and with a size notice in a terminal too small, 40 columns as
// double-width lines or two terminal columns per cell, and every cell's glyph and colours at the
// terminal's depth. Pure: it knows nothing of what the terminal shows now (the frame writer does).
#include <array>
#include <cstdint>
#include <optional>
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
  // No colours (terminfo colors below 8, or NO_COLOR set): reverse video and bold stand in for them.
  bool one_colour = false;
  // Erases and the lines a scroll brings in take the current background (terminfo bce). Where
  // not, they show the terminal's default background, which no cell of the PC screen has.
  bool background_erase = true;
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

// Glyphs with a meaning of their own to the frame writer.
inline constexpr char32_t kBlankGlyph = U' ';
// Cells past the end of a double-width line: the terminal has none there.
inline constexpr char32_t kDeadGlyph = 0;

// The line attribute of a terminal row.
enum class LineWidth : std::uint8_t { single, wide };

// The two terminal glyphs of a 40-column cell, which is two terminal columns wide: line and block
// glyphs continue into the right half so that frames and bars stay unbroken, the half blocks
// cover the half they name, and everything else leaves the right half blank.
std::pair<char32_t, char32_t> wide_cell_glyphs(std::uint8_t ch);
// The same as the code page 437 bytes whose glyphs they are.
std::pair<std::uint8_t, std::uint8_t> wide_cell_bytes(std::uint8_t ch);

class FrameLayout {
 public:
  // The largest terminal a frame is laid out for; a larger one is drawn in its top-left part of
  // this size.
  static constexpr int kMaxRows = 512;
  static constexpr int kMaxColumns = 1024;

  // Where the PC screen lies in the terminal.
  struct Geometry {
    bool wide = false;      // 40 columns, two terminal columns per cell
    bool dwl = false;       // 40 columns, each PC row a double-width line
    bool notice = false;    // too small: the last row holds the size notice
    int row_offset = 0;     // terminal row of PC row 0
    int column_offset = 0;  // cell of PC column 0 in a PC row (a double-width cell on a DWL row)
    int shown_rows = 0;     // PC rows on the terminal
  };

  explicit FrameLayout(TerminalTraits traits);

  const TerminalTraits& traits() const { return traits_; }

  // Takes the adapter's present state for a terminal of rows x columns (within the limits above).
  // True when more than the adapter's cells changed since the last call (colours, border,
  // blinking, the mode): every row may then look different.
  bool lay_out(const TextAdapter& video, int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const Geometry& geometry() const { return geo_; }
  // The adapter's cells as laid out, row after row.
  const std::vector<Cell>& cells() const { return cells_; }
  int pc_columns() const { return state_.columns; }
  // The PC row on terminal row r, or -1 for a border or notice row.
  int pc_row_of(int r) const {
    const int p = r - geo_.row_offset;
    return p >= 0 && p < geo_.shown_rows ? p : -1;
  }
  // The cells of terminal row r: half the columns on a double-width line.
  int row_width(int r) const { return geo_.dwl && pc_row_of(r) >= 0 ? columns_ / 2 : columns_; }
  LineWidth line_width(int r) const { return geo_.dwl && pc_row_of(r) >= 0 ? LineWidth::wide : LineWidth::single; }
  // The cell terminal row r should show at column c (a PC row's cells composed when first asked for).
  TermCell at(int r, int c) {
    if (c >= row_width(r)) return TermCell{kDeadGlyph, 0, 0, false};
    if (geo_.notice && r == rows_ - 1) return notice_cell(c);
    const int p = pc_row_of(r);
    if (p < 0 || c < inside_start_ || c >= inside_start_ + inside_span_) return border_;
    if (!row_composed_[static_cast<std::size_t>(p)]) compose_row(p);
    const PackedCell k =
        inside_[static_cast<std::size_t>(p) * kInsideColumns + static_cast<std::size_t>(c - inside_start_)];
    return TermCell{glyphs_[k.glyph], slot_codes_[k.fg], slot_codes_[k.bg], k.blink != 0};
  }
  // The cells of terminal row r, all of its columns (past a double-width line's end, dead cells).
  void row_cells(int r, TermCell* out);
  // A composed cell of the PC screen: its glyph as a code page 437 byte, its colours as slots of
  // slot_code().
  struct PackedCell {
    std::uint8_t glyph = 0x20;
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
    std::uint8_t blink = 0;
  };
  // The slots: the 16 foregrounds, the 16 backgrounds, the 16 backgrounds with the console's blink
  // bit, the foreground of a blank, and the one-colour backgrounds.
  static constexpr int kSlots = 51;
  ColourCode slot_code(int slot) const { return slot_codes_[static_cast<std::size_t>(slot)]; }
  char32_t glyph_of(std::uint8_t byte) const { return glyphs_[byte]; }
  // The composed cells of PC row p, inside_span() of them.
  const PackedCell* packed_row(int p) {
    if (!row_composed_[static_cast<std::size_t>(p)]) compose_row(p);
    return inside_.data() + static_cast<std::size_t>(p) * kInsideColumns;
  }
  // Where a PC row's own cells lie in its terminal row: the columns from inside_start() on, for
  // inside_span() columns; the border fills the rest of the row on either side.
  int inside_start() const { return inside_start_; }
  int inside_span() const { return inside_span_; }
  // The terminal row and column of the adapter's cursor, where it is visible on the terminal.
  std::optional<std::pair<int, int>> cursor_position(const TextAdapter& video) const;

 private:
  // Everything besides the cells that decides how a cell looks and where it goes.
  struct ColourState {
    std::array<ColourCode, 16> fg{};
    std::array<ColourCode, 16> bg{};
    // One colour: for each background, the foregrounds it is lighter than (bit per colour: the
    // cell is reversed) and those it equals (the glyph cannot be seen).
    std::array<std::uint16_t, 16> lighter{};
    std::array<std::uint16_t, 16> same{};
    ColourCode border = 0;
    bool blinking = true;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const ColourState&, const ColourState&) = default;
  };
  // What the colour state is made of: the values the 16 colours and the border show, and the
  // mode. The same inputs give the same state.
  struct ColourInputs {
    std::array<Rgb666, 17> values{};
    bool blinking = true;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const ColourInputs&, const ColourInputs&) = default;
  };
  // The code of a palette value as last worked out: finding the nearest of a terminal's colours
  // is worth doing once per palette value, not once per use or per frame. Kept by value, so that
  // a palette change needs no forgetting: a fade's new values take their own places.
  struct CodeCache {
    Rgb666 rgb;
    bool dark_only = false;
    bool known = false;
    ColourCode code = 0;
  };
  static constexpr std::size_t kCodeCacheSize = 64;

  static constexpr int kBackgroundSlots = 16;
  static constexpr int kConsoleBlinkSlots = 32;
  static constexpr int kBlankForegroundSlot = 48;
  static constexpr int kPlainSlot = 49;
  static constexpr int kReversedSlot = 50;
  static constexpr std::size_t kInsideColumns = 80;

  static ColourInputs colour_inputs(const TextAdapter& video);
  ColourState colour_state(const ColourInputs& inputs);
  // dark_only: a console background while attribute bit 7 blinks, one of the eight dark colours.
  ColourCode code_of(Rgb666 value, bool dark_only);
  void compose_row(int p);
  TermCell notice_cell(int c) const {
    const char32_t glyph =
        c < static_cast<int>(notice_text_.size())
            ? static_cast<char32_t>(static_cast<unsigned char>(notice_text_[static_cast<std::size_t>(c)]))
            : kBlankGlyph;
    if (glyph == kBlankGlyph) return TermCell{kBlankGlyph, 0, notice_bg_, false};
    return TermCell{glyph, notice_fg_, notice_bg_, false};
  }
  // How the cells of an attribute look: their colour slots, blinking, and whether the glyph
  // shows at all.
  struct AttrLook {
    std::uint8_t fg = 0;
    std::uint8_t bg = 0;
    std::uint8_t blink = 0;
    bool hidden = false;
  };
  AttrLook look_of(std::uint8_t attr) const;

  TerminalTraits traits_;
  std::array<char32_t, 256> glyphs_{};  // the code page 437 glyph table, at hand for every cell
  std::array<CodeCache, kCodeCacheSize> codes_{};
  // The size notice's colours: the PC's reverse video, black on light grey.
  ColourCode notice_fg_ = 0;
  ColourCode notice_bg_ = 0;
  int rows_ = 0;
  int columns_ = 0;
  Geometry geo_;
  ColourState state_;
  ColourInputs inputs_;
  bool laid_out_ = false;
  std::vector<Cell> cells_;
  // The border's cell, the size notice's text, and the colour of every slot.
  TermCell border_;
  std::string notice_text_;
  std::array<ColourCode, kSlots> slot_codes_{};
  int inside_start_ = 0;
  int inside_span_ = 0;
  // The PC rows the terminal shows, composed: 80 cells a row (a 40-column cell is two).
  std::vector<PackedCell> inside_;
  std::vector<char> row_composed_;
};

}  // namespace vz::term
