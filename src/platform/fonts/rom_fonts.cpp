#include "platform/fonts/rom_fonts.hpp"

#include <algorithm>
#include <memory>
#include <vector>

#include "pc/cp437.hpp"
#include "platform/fonts/freetype_calls.hpp"
#include "platform/posix/shared_library.hpp"

namespace vz {

namespace {

constexpr std::size_t kMaxFileBytes = 4u << 20;
constexpr int kCellWidth = 8;

struct LibraryDone {
  void operator()(FT_Library library) const { freetype_calls()->done(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { freetype_calls()->done_face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

// The pixels to the em at which the font's cells are 8 pixels wide and `height` rows high, its
// baseline a whole number of rows below the top; 0 when there is no such size.
struct Grid {
  int pixels_per_em = 0;
  int ascent = 0;  // rows above the baseline
};
Grid grid_of(FT_Face face, int height) {
  const long em = face->units_per_EM;
  const long advance = face->max_advance_width;
  if (em <= 0 || advance <= 0 || (kCellWidth * em) % advance != 0) return {};
  const long ppem = kCellWidth * em / advance;
  const long ascent_units = face->ascender * ppem;
  if (ppem <= 0 || ppem > 64 || ascent_units % em != 0) return {};
  if ((face->ascender - face->descender) * ppem != height * em) return {};
  return {static_cast<int>(ppem), static_cast<int>(ascent_units / em)};
}

// Draws the glyph's monochrome bitmap into the cell's rows, its origin at the left of the
// baseline; what lies outside the cell is left out.
void draw_bitmap(const FT_GlyphSlot slot, int ascent, int height, std::uint8_t* rows) {
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.buffer == nullptr) return;
  const int pitch = bitmap.pitch;
  for (unsigned i = 0; i < bitmap.rows; ++i) {
    const int y = ascent - slot->bitmap_top + static_cast<int>(i);
    if (y < 0 || y >= height) continue;
    const unsigned from_top = pitch >= 0 ? i : bitmap.rows - 1 - i;
    const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(from_top) * (pitch >= 0 ? pitch : -pitch);
    for (unsigned j = 0; j < bitmap.width; ++j) {
      const int x = slot->bitmap_left + static_cast<int>(j);
      if (x < 0 || x >= kCellWidth) continue;
      if ((line[j / 8] >> (7 - j % 8)) & 1u) rows[y] = static_cast<std::uint8_t>(rows[y] | (0x80u >> x));
    }
  }
}

}  // namespace

std::optional<CodedFont> read_truetype_font(const std::string& path, int height) {
  if (height < 1 || height > 32) return std::nullopt;
  // FreeType reads the face from memory, so the file is opened (and refused) by the rules of
  // every font file.
  const auto bytes = read_regular_file(path, kMaxFileBytes);
  if (!bytes || bytes->empty()) return std::nullopt;
  const FreeTypeCalls* ft = freetype_calls();
  if (ft == nullptr) return std::nullopt;
  FT_Library raw_library = nullptr;
  if (ft->init(&raw_library) != 0) return std::nullopt;
  const Library library(raw_library);
  FT_Face raw_face = nullptr;
  if (ft->new_memory_face(library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &raw_face) != 0)
    return std::nullopt;
  const Face face(raw_face);
  if (!FT_IS_SCALABLE(face.get())) return std::nullopt;
  const Grid grid = grid_of(face.get(), height);
  if (grid.pixels_per_em == 0 || ft->set_pixel_sizes(face.get(), 0, static_cast<FT_UInt>(grid.pixels_per_em)) != 0)
    return std::nullopt;

  const auto h = static_cast<std::size_t>(height);
  CodedFont out{Font{height, std::vector<std::uint8_t>(256 * h, 0)}, {}};
  for (int b = 0; b < 256; ++b) {
    auto& present = out.present[static_cast<std::size_t>(b)];
    // Bytes 0 and 255 are blank on the PC, whatever the font holds for the space they stand for.
    if (b == 0 || b == 255) {
      present = true;
      continue;
    }
    const FT_UInt index = ft->get_char_index(face.get(), cp437::glyph(static_cast<std::uint8_t>(b)));
    if (index == 0) continue;
    // The outlines lie on the pixel grid: unhinted, the monochrome rasteriser gives every pixel
    // whose centre they cover, which is the ROM's glyph.
    if (ft->load_glyph(face.get(), index, FT_LOAD_NO_HINTING | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0 ||
        ft->render_glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
      continue;
    std::uint8_t* rows = &out.font.glyphs[static_cast<std::size_t>(b) * h];
    draw_bitmap(face->glyph, grid.ascent, height, rows);
    // Only the space is blank in code page 437 (0 and 255 are above): a blank glyph elsewhere is
    // one the file has lost (FreeType reads a cut file, each lost glyph blank), and the console
    // font stands in for it.
    present = b == ' ' || std::any_of(rows, rows + h, [](std::uint8_t row) { return row != 0; });
  }
  // A file with none of the printable letters drawn is no font to read a word in.
  if (std::none_of(out.present.begin() + '!', out.present.begin() + '~' + 1, [](bool p) { return p; })) {
    note_after_end("the font " + path + " draws no letters (a damaged file?): the console font stands in");
    return std::nullopt;
  }
  return out;
}

}  // namespace vz
