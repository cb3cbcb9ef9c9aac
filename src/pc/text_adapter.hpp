#pragma once
// The text adapter: a model of the PC's colour text display, written by the program as it would
// write video memory and the adapter's registers, and presented to a person by a display.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "pc/fonts.hpp"

namespace vz {

struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// One palette entry: red, green and blue of 6 bits each (0 to 63).
struct Rgb666 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb666&, const Rgb666&) = default;
};

// A 6-bit component (0..63) on the 8-bit scale of today's displays, rounded: v x 255 / 63, so 63
// gives 255, 42 gives 170, 21 gives 85.
constexpr std::uint8_t scale_6_to_8(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}

// A colour as today's displays take it: red, green and blue of 8 bits each.
struct Rgb888 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb888&, const Rgb888&) = default;
};

// A palette entry on the 8-bit scale.
constexpr Rgb888 to_rgb888(Rgb666 c) {
  return {scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b)};
}

// A one-row scroll of a rectangle, as the video BIOS scroll service did it (0-based, inclusive).
struct ScrollRecord {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool up = true;               // true: rows move up and the bottom row is blanked
  std::uint8_t blank_attr = 0;  // attribute of the blanked row
};

// Where the adapter's built-in fonts come from. It is called at most once, when glyphs are first
// needed: only displays that draw pixels need them, so a terminal never reads a font.
using FontSource = std::function<BuiltinFonts()>;

// The colour number of an attribute's background: bits 4 to 6 while bit 7 makes the cell blink,
// all four bits (bright backgrounds) when blinking is off.
constexpr int background_colour(std::uint8_t attr, bool blinking) {
  return blinking ? (attr >> 4) & 7 : attr >> 4;
}

class TextAdapter {
 public:
  static constexpr int kPaletteEntries = 64;
  static constexpr int kScanLines = 400;  // pixel rows of every text mode
  // The palette's digital-to-analogue converter takes 6 bits per component: 63 is full brightness.
  static constexpr int kFullLevel = 63;
  // Light grey, colour 7 of the console, is palette entry 7 at 2/3 of full brightness.
  static constexpr int kGreyEntry = 7;
  static constexpr std::uint8_t kGreyLevel = 42;
  static constexpr int kMaxCells = 80 * 50;
  static constexpr std::uint16_t kCursorStandard = 0x0607;
  static constexpr std::uint16_t kCursorHidden = 0x2607;

  explicit TextAdapter(BuiltinFonts fonts = synthetic_fonts());
  explicit TextAdapter(FontSource fonts);

  // The standard power-on value of palette entry n: the 64 colours of the colour text adapter.
  static Rgb666 standard_palette_entry(int n);
  // The standard palette entry of colour number c (0..15): 0-5, 20, 7, 56-63.
  static int standard_colour_entry(int c);

  // Sets the 40- or 80-column colour text mode (any other value means 80): standard font with 25
  // rows, cells blank in light grey on black, standard palette and colour table, border entry 0,
  // blinking on, standard cursor at the top left.
  void set_mode(int columns);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int cell_count() const { return columns_ * rows_; }

  // Cells by linear index (row * columns + column, 0-based). Writes outside the screen are dropped;
  // reads outside it give a blank in attribute 0.
  Cell cell(int index) const;
  Cell cell_at(int row, int column) const { return cell(row * columns_ + column); }
  void put(int index, std::uint8_t ch, std::uint8_t attr);
  void put_char(int index, std::uint8_t ch);
  void put_attr(int index, std::uint8_t attr);
  // The screen's cells, row after row (cell_count() of them), valid until the next change of mode
  // or font.
  std::span<const Cell> cells() const { return {cells_.data(), static_cast<std::size_t>(cell_count())}; }
  std::vector<Cell> save_cells() const;
  // Puts back cells saved with save_cells (as many as fit the current screen).
  void restore_cells(std::span<const Cell> cells);

  // Scrolls the rectangle (0-based, inclusive, clipped to the screen) by one row, blanking the row
  // it uncovers in blank_attr, and records the scroll for the display.
  void scroll(int top, int left, int bottom, int right, bool up, std::uint8_t blank_attr);
  // The scrolls made since the last call, oldest first; the record is emptied.
  std::vector<ScrollRecord> take_scrolls();

  // Palette: entries keep the low 6 bits of each component written.
  Rgb666 palette(int entry) const;
  void set_palette(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // All 64 entries as 192 bytes (red, green, blue of entry 0, then entry 1, ...).
  std::array<std::uint8_t, 192> read_palette_block() const;
  void write_palette_block(std::span<const std::uint8_t, 192> bytes);
  // The colour table: the palette entry of each colour number.
  const std::array<std::uint8_t, 16>& colour_table() const { return colour_table_; }
  // The palette entry that colour number c (0..15) is shown with; -1 for any other c.
  int colour_entry(int colour) const;
  // The colour of colour number c as it shows now (its table entry's palette value).
  Rgb666 colour_rgb(int colour) const { return palette(colour_entry(colour) < 0 ? 0 : colour_entry(colour)); }

  int border_entry() const { return border_entry_; }
  void set_border_entry(int entry) {
    border_entry_ = entry & 0x3F;
    touch();
  }

  // Attribute bit 7: blinking (true) or bright background (false).
  bool blinking() const { return blinking_; }
  void set_blinking(bool on) {
    blinking_ = on;
    touch();
  }

  // Cursor shape as the BIOS takes it: start line in the high byte (bit 5 hides the cursor), end
  // line in the low byte. Position 0-based.
  std::uint16_t cursor_shape() const { return cursor_shape_; }
  bool cursor_visible() const { return (cursor_shape_ & 0x2000) == 0; }
  void set_cursor_shape(std::uint16_t shape) {
    cursor_shape_ = shape;
    touch();
  }
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  void set_cursor(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
    touch();
  }

  // Built-in fonts as the adapter's ROM holds them (8, 14 or 16 rows); null for another height.
  // Reads the font source if it was not read yet.
  const Font* builtin_font(int height) const;
  // Loads 256 glyphs of the given height (8..32); the screen then has 400 div height rows and the
  // cells keep their contents. Returns false (nothing changed) for a bad height or size.
  bool load_font(int height, std::span<const std::uint8_t> glyphs);
  // Loads a font of the given height (8..32) built from the built-in font of source_height: glyph
  // row r (from 0) is row rows[r] (from 1) of the same glyph there, 0 meaning a blank row. The
  // rows count takes effect at once; the glyphs are built when font() is first asked for them.
  bool load_builtin_rows(int height, int source_height, std::span<const std::uint8_t> rows);
  int font_height() const { return font_height_; }
  // The loaded glyphs (building them, and reading the font source, on the first call after a load).
  const Font& font() const;

  // Counts every change, so a display can tell whether there is anything new to present.
  std::uint64_t generation() const { return generation_; }

 private:
  void touch() { ++generation_; }
  bool inside(int index) const { return index >= 0 && index < cell_count(); }

  // The font source and what it gave, shared by copies of the adapter (the ROM never changes).
  struct Rom {
    FontSource read;
    std::optional<BuiltinFonts> fonts;
  };
  std::shared_ptr<Rom> rom_;
  int font_height_ = 16;
  int font_source_height_ = 16;
  std::vector<std::uint8_t> font_rows_;  // the recipe of load_builtin_rows, empty once glyphs are set
  mutable std::optional<Font> font_;     // the glyphs, built on demand from the recipe
  int columns_ = 80;
  int rows_ = 25;
  std::vector<Cell> cells_;
  std::array<Rgb666, kPaletteEntries> palette_{};
  std::array<std::uint8_t, 16> colour_table_{};
  int border_entry_ = 0;
  bool blinking_ = true;
  std::uint16_t cursor_shape_ = kCursorStandard;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  std::vector<ScrollRecord> scrolls_;
  std::uint64_t generation_ = 0;
};

}  // namespace vz
