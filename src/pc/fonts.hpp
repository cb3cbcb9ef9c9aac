#pragma once
// The adapter's built-in character sets (its ROM fonts): 256 glyphs each, 8 pixels wide, one byte
// per pixel row, top row first, bit 7 the leftmost pixel.
#include <cstdint>
#include <vector>

namespace vz {

struct Font {
  int height = 16;
  std::vector<std::uint8_t> glyphs;  // 256 * height bytes, glyph c at c * height
};

struct BuiltinFonts {
  Font font8x8{8, {}};
  Font font8x14{14, {}};
  Font font8x16{16, {}};
};

// A plain, fully specified set of fonts for tests and for machines without console fonts: glyph c
// has row j (from 0) equal to (c + j) mod 256, so every row of every glyph can be told apart.
BuiltinFonts synthetic_fonts();

}  // namespace vz
