/*
 * Holds the state of a PC colour text screen: character cells, palette, colour table, cursor and
 * font. Drawing calls change that state and then call touch(), while positions and entries out of
 * range are ignored instead of reported. Loading a font also sets how many text rows there are,
 * which in turn bounds scrolling. Built-in fonts are deferred: loading one only records which rows
 * are wanted, and font() assembles the glyphs when first asked. Scrolls are carried out on the
 * cells at once and also queued until take_scrolls() collects them.
 */
#include "pc/text_adapter.hpp"

#include <algorithm>
#include <cstring>

namespace vz {

TextAdapter::TextAdapter(BuiltinFonts fonts) : TextAdapter(FontSource([f = std::move(fonts)] { return f; })) {}

// The cell buffer gets its largest size once, so mode and font changes never resize it. The font
// source is only stored here, not called.
TextAdapter::TextAdapter(FontSource fonts)
    : rom_(std::make_shared<Rom>(Rom{std::move(fonts), std::nullopt})), cells_(kMaxCells) {
  set_mode(80);
}

// The colour text adapter's 64 colours: bits 0-2 give blue, green and red at 2/3 brightness
// (42), bits 3-5 add blue, green and red at 1/3 (21).
Rgb666 TextAdapter::standard_palette_entry(int n) {
  // Entry 20 (binary 010100) has bit 2 for red at 42 and bit 4 for green at 21, which gives the
  // brown (42, 21, 0).
  auto level = [n](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(((n >> high_bit) & 1) * kGreyLevel + ((n >> low_bit) & 1) * (kGreyLevel / 2));
  };
  return Rgb666{level(2, 5), level(1, 4), level(0, 3)};
}

int TextAdapter::standard_colour_entry(int c) {
  // Colour 6 uses entry 20 because entry 6 would be a dark yellow; colours 8 to 15 use 56 to 63,
  // whose three high bits add 21 to each component.
  static constexpr std::array<std::uint8_t, 16> table{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  return (c >= 0 && c < 16) ? table[static_cast<std::size_t>(c)] : -1;
}

void TextAdapter::set_mode(int columns) {
  columns_ = columns == 40 ? 40 : 80;
  static constexpr std::array<std::uint8_t, 16> kStandardRows{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Row numbers count from 1, so this list takes the 16-line font unchanged.
  load_builtin_rows(16, 16, kStandardRows);
  // Blank cells in light grey on black, copied in doubling blocks.
  cells_[0] = Cell{32, 7};
  // The whole buffer is filled, not just the visible part, so rows that a lower font reveals later
  // start blank. The min trims the last block to what is left.
  for (std::size_t n = 1; n < cells_.size(); n *= 2)
    std::memcpy(cells_.data() + n, cells_.data(), std::min(n, cells_.size() - n) * sizeof(Cell));
  for (int n = 0; n < kPaletteEntries; ++n) palette_[static_cast<std::size_t>(n)] = standard_palette_entry(n);
  for (int c = 0; c < 16; ++c)
    colour_table_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(standard_colour_entry(c));
  border_entry_ = 0;
  blinking_ = true;
  cursor_shape_ = kCursorStandard;
  cursor_row_ = 0;
  cursor_column_ = 0;
  // Scrolls still queued refer to the contents just erased.
  scrolls_.clear();
  touch();
}

Cell TextAdapter::cell(int index) const {
  if (!inside(index)) return Cell{32, 0};
  return cells_[static_cast<std::size_t>(index)];
}

void TextAdapter::put(int index, std::uint8_t ch, std::uint8_t attr) {
  if (!inside(index)) return;
  cells_[static_cast<std::size_t>(index)] = Cell{ch, attr};
  touch();
}

void TextAdapter::put_char(int index, std::uint8_t ch) {
  if (!inside(index)) return;
  cells_[static_cast<std::size_t>(index)].ch = ch;
  touch();
}

void TextAdapter::put_attr(int index, std::uint8_t attr) {
  if (!inside(index)) return;
  cells_[static_cast<std::size_t>(index)].attr = attr;
  touch();
}

std::vector<Cell> TextAdapter::save_cells() const {
  const std::span<const Cell> shown = cells();
  return {shown.begin(), shown.end()};
}

// Cells are copied by index with no record of the column count, so a snapshot fits only the width
// it was taken at. A shorter one leaves the remaining cells as they are.
void TextAdapter::restore_cells(std::span<const Cell> cells) {
  const auto n = std::min<std::size_t>(cells.size(), static_cast<std::size_t>(cell_count()));
  std::copy_n(cells.begin(), n, cells_.begin());
  touch();
}

void TextAdapter::scroll(int top, int left, int bottom, int right, bool up, std::uint8_t blank_attr) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, rows_ - 1);
  right = std::min(right, columns_ - 1);
  if (top > bottom || left > right) return;
  // Each row's part of the rectangle moves as one block; across the whole width the rows lie one
  // after another, so all of them move as one.
  const auto width = static_cast<std::size_t>(right - left + 1);
  const auto columns = static_cast<std::size_t>(columns_);
  Cell* const first = cells_.data() + static_cast<std::size_t>(top) * columns + static_cast<std::size_t>(left);
  // The rows that survive: one less than the height, so a one-row rectangle is merely blanked.
  const auto moved = static_cast<std::size_t>(bottom - top);
  if (width == columns) {
    if (up)
      std::memmove(first, first + columns, moved * columns * sizeof(Cell));
    else
      std::memmove(first + columns, first, moved * columns * sizeof(Cell));
  } else if (up) {
    // Going from the top down reads each row before it is overwritten; scrolling down needs the
    // reverse order.
    for (std::size_t r = 0; r < moved; ++r)
      std::memcpy(first + r * columns, first + (r + 1) * columns, width * sizeof(Cell));
  } else {
    for (std::size_t r = moved; r > 0; --r)
      std::memcpy(first + r * columns, first + (r - 1) * columns, width * sizeof(Cell));
  }
  // For rows 2 to 5, moved is 3: scrolling up blanks row 5, scrolling down row 2.
  std::fill_n(first + (up ? moved : 0) * columns, width, Cell{32, blank_attr});
  // The record holds the clipped rectangle, not the one asked for.
  scrolls_.push_back(ScrollRecord{top, left, bottom, right, up, blank_attr});
  touch();
}

// The swap empties the queue, so each scroll is handed out once.
std::vector<ScrollRecord> TextAdapter::take_scrolls() {
  std::vector<ScrollRecord> out;
  out.swap(scrolls_);
  return out;
}

Rgb666 TextAdapter::palette(int entry) const {
  if (entry < 0 || entry >= kPaletteEntries) return {};
  return palette_[static_cast<std::size_t>(entry)];
}

void TextAdapter::set_palette(int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (entry < 0 || entry >= kPaletteEntries) return;
  // Components keep six bits, so 64 wraps to 0.
  palette_[static_cast<std::size_t>(entry)] = Rgb666{
      static_cast<std::uint8_t>(r & 0x3F), static_cast<std::uint8_t>(g & 0x3F), static_cast<std::uint8_t>(b & 0x3F)};
  touch();
}

std::array<std::uint8_t, 192> TextAdapter::read_palette_block() const {
  std::array<std::uint8_t, 192> out{};
  for (std::size_t n = 0; n < kPaletteEntries; ++n) {
    out[3 * n] = palette_[n].r;
    out[3 * n + 1] = palette_[n].g;
    out[3 * n + 2] = palette_[n].b;
  }
  return out;
}

void TextAdapter::write_palette_block(std::span<const std::uint8_t, 192> bytes) {
  for (int n = 0; n < kPaletteEntries; ++n) {
    const auto i = static_cast<std::size_t>(3 * n);
    set_palette(n, bytes[i], bytes[i + 1], bytes[i + 2]);
  }
}

int TextAdapter::colour_entry(int colour) const {
  if (colour < 0 || colour >= 16) return -1;
  return colour_table_[static_cast<std::size_t>(colour)];
}

const Font* TextAdapter::builtin_font(int height) const {
  // The source is read on first use and the result kept. Without a source the fonts have no glyph
  // bytes, which font() detects by size.
  if (!rom_->fonts) rom_->fonts = rom_->read ? rom_->read() : BuiltinFonts{};
  switch (height) {
    case 8: return &rom_->fonts->font8x8;
    case 14: return &rom_->fonts->font8x14;
    case 16: return &rom_->fonts->font8x16;
    default: return nullptr;
  }
}

bool TextAdapter::load_font(int height, std::span<const std::uint8_t> glyphs) {
  if (height < 8 || height > 32 || glyphs.size() != 256 * static_cast<std::size_t>(height)) return false;
  font_ = Font{height, {glyphs.begin(), glyphs.end()}};
  // font_ is now complete, so font() returns it without consulting the row list.
  font_rows_.clear();
  font_height_ = height;
  rows_ = kScanLines / height;
  touch();
  return true;
}

bool TextAdapter::load_builtin_rows(int height, int source_height, std::span<const std::uint8_t> rows) {
  if (height < 8 || height > 32 || rows.size() != static_cast<std::size_t>(height)) return false;
  if (source_height != 8 && source_height != 14 && source_height != 16) return false;
  font_rows_.assign(rows.begin(), rows.end());
  font_source_height_ = source_height;
  // Dropping the finished font makes font() rebuild it from the new row list.
  font_.reset();
  font_height_ = height;
  rows_ = kScanLines / height;
  touch();
  return true;
}

// Builds and caches the font even though it is const; the reference holds only until another font
// is loaded.
const Font& TextAdapter::font() const {
  if (font_) return *font_;
  const auto h = static_cast<std::size_t>(font_height_);
  const auto sh = static_cast<std::size_t>(font_source_height_);
  Font built{font_height_, std::vector<std::uint8_t>(256 * h, 0)};
  const Font* source = builtin_font(font_source_height_);
  if (source != nullptr && source->glyphs.size() == 256 * sh) {
    for (std::size_t c = 0; c < 256; ++c)
      for (std::size_t r = 0; r < h; ++r) {
        // With 8 rows from a 16-line source, glyph 65, r = 2 and j = 3 copy source byte 1042 to
        // byte 522. A row number of 0 or beyond the source leaves the row blank.
        const std::size_t j = font_rows_[r];
        if (j >= 1 && j <= sh) built.glyphs[c * h + r] = source->glyphs[c * sh + j - 1];
      }
  }
  font_ = std::move(built);
  return *font_;
}

}  // namespace vz
