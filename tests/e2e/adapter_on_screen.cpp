#include "adapter_on_screen.hpp"

#include <algorithm>
#include <cstdint>

#include "pc/cp437.hpp"
#include "platform/terminal/frame_writer.hpp"

namespace vz::testing {

namespace {

// The colour a terminal cell must have: the palette value in direct colour, else the index of the
// nearest 256-colour (libvterm's own cube differs from xterm's, so indices are compared).
ScreenColour shown_colour(Rgb666 palette_value, bool direct) {
  const Rgb888 c = to_rgb888(palette_value);
  ScreenColour out{c.r, c.g, c.b, false, -1};
  if (!direct) out.index = term::nearest_xterm256(c);
  return out;
}

bool same(const ScreenColour& got, const ScreenColour& wanted) {
  return wanted.index >= 0 ? got.index == wanted.index : got == wanted && got.index < 0;
}

// Where the adapter's picture goes on a screen of rows x columns: each cell scale columns wide (a
// 40-column mode drawn without double-width lines), the size notice on the bottom row when the
// screen is too small, and the rows shown centred.
struct Placement {
  int scale;
  bool notice;
  int shown;
  int row_offset;
  int column_offset;
};

Placement placement(const TextAdapter& video, int rows, int columns, bool dwl) {
  const int scale = video.columns() == 40 && !dwl ? 2 : 1;
  const bool notice = rows < video.rows() || columns < 80;
  const int usable = rows - (notice ? 1 : 0);
  const int shown = std::clamp(usable, 0, video.rows());
  const int row_offset = std::max(0, (usable - video.rows()) / 2);
  const int column_offset = dwl ? std::max(0, (columns / 2 - 40) / 2) : std::max(0, (columns - 80) / 2);
  return {scale, notice, shown, row_offset, column_offset};
}

// The glyph terminal column k shows of a cell drawn scale columns wide: at scale 2 each column
// holds one half of the wide glyph.
char32_t expected_glyph(std::uint8_t ch, int k, int scale) {
  if (scale == 1) return cp437::glyph(ch);
  const auto [left, right] = term::wide_cell_glyphs(ch);
  return k % 2 == 0 ? left : right;
}

}  // namespace

std::string difference(const TextAdapter& video, const TerminalScreen& screen, bool direct, bool dwl_drawn) {
  const int rows = screen.rows();
  const int columns = screen.columns();
  const bool dwl = video.columns() == 40 && dwl_drawn && columns >= 2;
  const auto [scale, notice, shown, row_offset, column_offset] = placement(video, rows, columns, dwl);
  const ScreenColour border = shown_colour(video.palette(video.border_entry()), direct);

  for (int r = 0; r < rows; ++r) {
    const std::string at_row = " at row " + std::to_string(r);
    const int p = r - row_offset;
    const bool pc_row = p >= 0 && p < shown && !(notice && r == rows - 1);
    if (screen.double_width_row(r) != (dwl && pc_row)) return "line width" + at_row;
    if (notice && r == rows - 1) {
      if (screen.row_text(r).empty()) return "no size notice" + at_row;
      if (!same(screen.cell(r, 0).bg, shown_colour(TextAdapter::standard_palette_entry(7), direct)))
        return "notice background" + at_row;
      continue;
    }
    const int width = dwl && pc_row ? columns / 2 : columns;
    for (int c = 0; c < width; ++c) {
      char32_t glyph = U' ';
      ScreenColour fg;
      ScreenColour bg = border;
      bool blink = false;
      const int k = c - column_offset;
      if (pc_row && k >= 0 && k < video.columns() * scale) {
        const Cell cell = video.cell_at(p, k / scale);
        glyph = expected_glyph(cell.ch, k, scale);
        const int background = background_colour(cell.attr, video.blinking());
        fg = shown_colour(video.colour_rgb(cell.attr & 15), direct);
        bg = shown_colour(video.colour_rgb(background), direct);
        blink = video.blinking() && (cell.attr & 0x80) != 0;
      }
      const ScreenCell got = screen.cell(r, c);
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (got.glyph != glyph) return "glyph U+" + std::to_string(got.glyph) + " wanted U+" + std::to_string(glyph) + at;
      if (!same(got.bg, bg)) return "background" + at;
      if (glyph != U' ' && !same(got.fg, fg))
        return "foreground " + std::to_string(got.fg.r) + "," + std::to_string(got.fg.g) + "," +
               std::to_string(got.fg.b) + (got.fg.is_default ? " (default)" : "") + at;
      if (glyph != U' ' && got.blink != blink) return "blinking" + at;
    }
  }
  const int cursor_row = video.cursor_row() + row_offset;
  const int cursor_column = column_offset + video.cursor_column() * scale;
  const int cursor_width = dwl ? columns / 2 : columns;
  const bool cursor = video.cursor_visible() && video.cursor_row() >= 0 && video.cursor_row() < shown &&
                      video.cursor_column() >= 0 && video.cursor_column() < video.columns() &&
                      cursor_column < cursor_width;
  if (screen.cursor_visible() != cursor) return "cursor visibility";
  if (cursor && (screen.cursor_row() != cursor_row || screen.cursor_column() != cursor_column))
    return "cursor position";
  return "";
}

std::string one_colour_difference(const TextAdapter& video, const TerminalScreen& screen) {
  const int rows = screen.rows();
  const int columns = screen.columns();
  const auto [scale, notice, shown, row_offset, column_offset] = placement(video, rows, columns, false);
  for (int r = 0; r < rows; ++r) {
    const int p = r - row_offset;
    const bool pc_row = p >= 0 && p < shown && !(notice && r == rows - 1);
    for (int c = 0; c < columns; ++c) {
      const ScreenCell got = screen.cell(r, c);
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (!got.fg.is_default || !got.bg.is_default) return "a colour" + at;
      if (notice && r == rows - 1) {
        if (!got.reverse) return "notice not reversed" + at;
        continue;
      }
      char32_t glyph = U' ';
      bool reversed = false;
      bool bold = false;
      bool blink = false;
      const int k = c - column_offset;
      if (pc_row && k >= 0 && k < video.columns() * scale) {
        const Cell cell = video.cell_at(p, k / scale);
        glyph = expected_glyph(cell.ch, k, scale);
        const int background = background_colour(cell.attr, video.blinking());
        const Rgb666 fg = video.colour_rgb(cell.attr & 15);
        const Rgb666 bg = video.colour_rgb(background);
        if (fg == bg) glyph = U' ';
        reversed = term::luminance(bg) > term::luminance(fg);
        bold = (cell.attr & 8) != 0;
        blink = video.blinking() && (cell.attr & 0x80) != 0;
      }
      if (got.glyph != glyph) return "glyph U+" + std::to_string(got.glyph) + " wanted U+" + std::to_string(glyph) + at;
      if (got.reverse != reversed) return std::string(reversed ? "not reversed" : "reversed") + at;
      if (glyph != U' ' && got.bold != bold) return "bold" + at;
      if (glyph != U' ' && got.blink != blink) return "blinking" + at;
    }
  }
  return "";
}

}  // namespace vz::testing
