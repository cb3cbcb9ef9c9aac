#include "adapter_on_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pc/cp437.hpp"

namespace vz::testing {

namespace {

// The colours the oracle names are worked out here from the rules' own definitions, in double
// precision, not by the code under test.

// xterm's 256-colour set: the 6 x 6 x 6 cube of levels 0, 95, 135, 175, 215, 255 from index 16,
// then 24 greys 8, 18, ..., 238.
Rgb888 xterm_colour(int index) {
  constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int n = index - 16;
  return {kLevels[n / 36], kLevels[n / 6 % 6], kLevels[n % 6]};
}

// An sRGB level in linear light (IEC 61966-2-1).
double linear_light(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// OKLab (Björn Ottosson's published matrices) and the distance that weighs the hue four times.
double oklab_distance(Rgb888 x, Rgb888 y) {
  auto lab = [](Rgb888 c, double out[3]) {
    const double r = linear_light(c.r), g = linear_light(c.g), b = linear_light(c.b);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    out[0] = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    out[1] = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    out[2] = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
  };
  double a[3];
  double b[3];
  lab(x, a);
  lab(y, b);
  return (a[0] - b[0]) * (a[0] - b[0]) + 4 * ((a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool grey(Rgb888 c) {
  return c.r == c.g && c.g == c.b;
}

// The indices of the 256 colours nearest to c: of indices 16-255, a grey only for a grey (or
// black), and every one no further than the nearest within the rounding of float arithmetic.
// Worked out once for each colour asked about.
const std::vector<int>& nearest_indices(Rgb888 c) {
  static std::unordered_map<std::uint32_t, std::vector<int>> known;
  const std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  const auto it = known.find(key);
  if (it != known.end()) return it->second;
  std::vector<double> distances(256, 1e9);
  double best = 1e9;
  for (int i = 16; i < 256; ++i) {
    if (!grey(c) && grey(xterm_colour(i)) && i != 16) continue;
    distances[static_cast<std::size_t>(i)] = oklab_distance(c, xterm_colour(i));
    best = std::min(best, distances[static_cast<std::size_t>(i)]);
  }
  std::vector<int> near;
  for (int i = 16; i < 256; ++i)
    if (distances[static_cast<std::size_t>(i)] <= best + 1e-6) near.push_back(i);
  return known.emplace(key, std::move(near)).first->second;
}

// The relative luminance of a colour (sRGB in linear light, the Rec. 709 weights).
double relative_luminance(Rgb666 value) {
  const Rgb888 c = to_rgb888(value);
  return 0.2126 * linear_light(c.r) + 0.7152 * linear_light(c.g) + 0.0722 * linear_light(c.b);
}

// Whether a terminal colour shows the palette value: the value itself in direct colour, else the
// nearest of the 256 colours (libvterm's own cube differs from xterm's, so indices are compared).
bool shows(const ScreenColour& got, Rgb666 value, bool direct) {
  const Rgb888 c = to_rgb888(value);
  if (direct) return !got.is_default && got.index < 0 && got.r == c.r && got.g == c.g && got.b == c.b;
  if (got.is_default) return false;
  const std::vector<int>& near = nearest_indices(c);
  return std::find(near.begin(), near.end(), got.index) != near.end();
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
  // The width needed is 80 even for 40-column modes, since their cells take two terminal columns
  // either way.
  const bool notice = rows < video.rows() || columns < 80;
  const int usable = rows - (notice ? 1 : 0);
  // The notice takes its row before the picture gets any: with 25 adapter rows, a 24-row terminal
  // shows 23, and a 1-row terminal shows none.
  const int shown = std::clamp(usable, 0, video.rows());
  const int row_offset = std::max(0, (usable - video.rows()) / 2);
  // On double-width lines the offset counts double-width cells: 101 columns give 50 cells and an
  // offset of 5. Otherwise 100 columns give an offset of 10. The max keeps a cut picture at the
  // left edge.
  const int column_offset = dwl ? std::max(0, (columns / 2 - 40) / 2) : std::max(0, (columns - 80) / 2);
  return {scale, notice, shown, row_offset, column_offset};
}

// The two halves of a 40-column cell drawn two columns wide: a line glyph whose stroke reaches its
// right edge goes on in the right half with that stroke (single ─ or double ═), the shades and the
// blocks that fill the cell's width are drawn twice, the left and right half blocks become a full
// block on their side, and every other glyph has a blank right half.
std::pair<char32_t, char32_t> halves(std::uint8_t ch) {
  const char32_t g = cp437::glyph(ch);
  constexpr std::u32string_view kSingleRight = U"─┌└├┬┴┼╓╙╟╥╨╫";
  constexpr std::u32string_view kDoubleRight = U"═╔╚╠╦╩╬╒╘╞╤╧╪";
  constexpr std::u32string_view kFullWidth = U"░▒▓█▄▀";
  if (g == U'▌') return {U'█', U' '};
  if (g == U'▐') return {U' ', U'█'};
  if (kFullWidth.find(g) != std::u32string_view::npos) return {g, g};
  if (kSingleRight.find(g) != std::u32string_view::npos) return {g, U'─'};
  if (kDoubleRight.find(g) != std::u32string_view::npos) return {g, U'═'};
  return {g, U' '};
}

// The glyph terminal column k shows of a cell drawn scale columns wide: at scale 2 each column
// holds one half of the wide glyph.
char32_t expected_glyph(std::uint8_t ch, int k, int scale) {
  if (scale == 1) return cp437::glyph(ch);
  const auto [left, right] = halves(ch);
  return k % 2 == 0 ? left : right;
}

}  // namespace

std::string difference(const TextAdapter& video, const TerminalScreen& screen, bool direct, bool dwl_drawn) {
  const int rows = screen.rows();
  const int columns = screen.columns();
  const bool dwl = video.columns() == 40 && dwl_drawn && columns >= 2;
  const auto [scale, notice, shown, row_offset, column_offset] = placement(video, rows, columns, dwl);
  const Rgb666 border = video.palette(video.border_entry());

  for (int r = 0; r < rows; ++r) {
    const std::string at_row = " at row " + std::to_string(r);
    const int p = r - row_offset;
    const bool pc_row = p >= 0 && p < shown && !(notice && r == rows - 1);
    if (screen.double_width_row(r) != (dwl && pc_row)) return "line width" + at_row;
    if (notice && r == rows - 1) {
      if (screen.row_text(r).empty()) return "no size notice" + at_row;
      if (!shows(screen.cell(r, 0).bg, TextAdapter::standard_palette_entry(7), direct))
        return "notice background" + at_row;
      continue;
    }
    const int width = dwl && pc_row ? columns / 2 : columns;
    for (int c = 0; c < width; ++c) {
      char32_t glyph = U' ';
      Rgb666 fg;
      Rgb666 bg = border;
      bool blink = false;
      const int k = c - column_offset;
      if (pc_row && k >= 0 && k < video.columns() * scale) {
        const Cell cell = video.cell_at(p, k / scale);
        glyph = expected_glyph(cell.ch, k, scale);
        const int background = background_colour(cell.attr, video.blinking());
        fg = video.colour_rgb(cell.attr & 15);
        bg = video.colour_rgb(background);
        blink = video.blinking() && (cell.attr & 0x80) != 0;
      }
      const ScreenCell got = screen.cell(r, c);
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (got.glyph != glyph) return "glyph U+" + std::to_string(got.glyph) + " wanted U+" + std::to_string(glyph) + at;
      if (!shows(got.bg, bg, direct)) return "background" + at;
      if (glyph != U' ' && !shows(got.fg, fg, direct))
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
      bool either_way = false;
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
        // Two colours as light as each other to float's precision may be taken either way.
        const double lighter = relative_luminance(bg) - relative_luminance(fg);
        if (std::abs(lighter) < 1e-6 && !(fg == bg)) either_way = true;
        reversed = lighter > 0;
        bold = (cell.attr & 8) != 0;
        blink = video.blinking() && (cell.attr & 0x80) != 0;
      }
      if (got.glyph != glyph) return "glyph U+" + std::to_string(got.glyph) + " wanted U+" + std::to_string(glyph) + at;
      if (got.reverse != reversed && !either_way) return std::string(reversed ? "not reversed" : "reversed") + at;
      if (glyph != U' ' && got.bold != bold) return "bold" + at;
      if (glyph != U' ' && got.blink != blink) return "blinking" + at;
    }
  }
  return "";
}

}  // namespace vz::testing
