#include "platform/fonts/builtin_fonts.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/console_fonts.hpp"
#include "platform/fonts/rom_fonts.hpp"

namespace vz {

namespace {

// The source row (from 0) of each row of a glyph scaled from `from` to `height` by nearest row
// (the centre of each new row).
std::vector<std::size_t> nearest_rows(int from, int height, int first = 0) {
  std::vector<std::size_t> rows;
  rows.reserve(static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) rows.push_back(static_cast<std::size_t>(first + (2 * r + 1) * from / (2 * height)));
  return rows;
}

// The rows for the frame codes B3 to DA hex. Halving a font by nearest row would merge the two
// lines of a double frame (one blank row apart) into one thick line, so the rows of the double
// line of ═ are kept one for one, and the rows above and below it are scaled by nearest row to
// the rows that are left. Plain nearest rows where that band does not fit.
std::vector<std::size_t> frame_rows(const Font& from, int height) {
  const auto fh = static_cast<std::size_t>(from.height);
  const std::uint8_t* double_line = &from.glyphs[0xCD * fh];
  std::size_t first = fh;
  std::size_t last = 0;
  for (std::size_t j = 0; j < fh; ++j)
    if (double_line[j] != 0) {
      first = std::min(first, j);
      last = j;
    }
  const int band = static_cast<int>(last) - static_cast<int>(first) + 1;
  if (first >= fh || first == 0 || last + 1 >= fh || band + 2 > height) return nearest_rows(from.height, height);
  // The band starts where its first row falls when scaled, with room above and below it.
  const int top = std::clamp(static_cast<int>(first) * height / from.height, 1, height - band - 1);
  std::vector<std::size_t> rows = nearest_rows(static_cast<int>(first), top);
  for (int i = 0; i < band; ++i) rows.push_back(first + static_cast<std::size_t>(i));
  const auto below =
      nearest_rows(from.height - static_cast<int>(last) - 1, height - top - band, static_cast<int>(last) + 1);
  rows.insert(rows.end(), below.begin(), below.end());
  return rows;
}

// Glyph b of `from` with the source rows given, into `to`.
void scale_glyph(const Font& from, int b, const std::vector<std::size_t>& rows, Font& to) {
  const auto fh = static_cast<std::size_t>(from.height);
  const std::uint8_t* in = &from.glyphs[static_cast<std::size_t>(b) * fh];
  std::uint8_t* out = &to.glyphs[static_cast<std::size_t>(b) * rows.size()];
  for (std::size_t r = 0; r < rows.size(); ++r) out[r] = in[rows[r]];
}

// The font of this height: `own` where it has the glyph, else the glyph of `stand_in` (scaled to
// the height); nothing when neither was read.
std::optional<CodedFont> completed(std::optional<CodedFont> own, const std::optional<CodedFont>& stand_in, int height) {
  if (!own && !stand_in) return std::nullopt;
  if (!own) own = CodedFont{Font{height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height), 0)}, {}};
  if (!stand_in) return own;
  const auto nearest = nearest_rows(stand_in->font.height, height);
  const auto frames = frame_rows(stand_in->font, height);
  for (int b = 0; b < 256; ++b) {
    const auto i = static_cast<std::size_t>(b);
    if (own->present[i] || !stand_in->present[i]) continue;
    scale_glyph(stand_in->font, b, b >= 0xB3 && b <= 0xDA ? frames : nearest, own->font);
    own->present[i] = true;
  }
  return own;
}

bool whole(const std::optional<CodedFont>& font) {
  return font && std::all_of(font->present.begin(), font->present.end(), [](bool p) { return p; });
}

}  // namespace

// The Greek letters E0 to EF hex are taken from the ROM fonts like every other code. The ROM image
// of the vgabios package was compared with them glyph for glyph: its 8 x 14 font differs only in
// E0-E5, E7, E8, EA, ED and EE, its 8 x 8 font in those and in "2" and ";", its 8 x 16 font in 30
// codes (a slashed zero, M, T, V, W, X, Y, Z, m, v, w, x among them). Its fonts are redrawn ones
// from a public-domain collection, not read from a ROM, and its three fonts disagree with each
// other on E1: a beta with a descender at 8 and 14 lines, the sharp s at 16. The TrueType fonts
// are traced from dumps of the ROMs themselves and draw E1 as the sharp s at every height (code
// page 437 uses it for both), which is what the PC showed.
BuiltinFonts load_builtin_fonts(std::string_view font_folder) {
  const bool custom = !font_folder.empty();
  const std::string rom_folder = custom ? std::string(font_folder) : "/usr/share/fonts/pc";
  const std::string console_folder = custom ? std::string(font_folder) : "/usr/share/consolefonts";

  std::optional<CodedFont> tall = read_truetype_font(rom_folder + "/Px_IBM_VGA8.ttf", 16);
  // The console font only where the ROM's 8 x 16 font is missing or incomplete.
  if (!whole(tall)) tall = completed(std::move(tall), read_console_font(console_folder, "default8x16", 16), 16);
  const auto middle = completed(read_truetype_font(rom_folder + "/Px_IBM_EGA8.ttf", 14), tall, 14);
  const auto small = completed(read_truetype_font(rom_folder + "/Px_IBM_BIOS.ttf", 8), tall, 8);

  BuiltinFonts fonts = synthetic_fonts();
  if (tall) fonts.font8x16 = tall->font;
  if (middle) fonts.font8x14 = middle->font;
  if (small) fonts.font8x8 = small->font;
  return fonts;
}

}  // namespace vz
