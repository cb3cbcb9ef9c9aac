/*
 * Computes the three built-in fonts from one formula, so no font data is loaded.
 */
#include "pc/fonts.hpp"

namespace vz {

namespace {
Font synthetic(int height) {
  Font f{height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height))};
  // An int counter, because a std::uint8_t would wrap at 255 and never end the loop.
  for (int c = 0; c < 256; ++c)
    for (int j = 0; j < height; ++j)
      f.glyphs[static_cast<std::size_t>(c * height + j)] = static_cast<std::uint8_t>((c + j) & 0xFF);
  return f;
}
}  // namespace

BuiltinFonts synthetic_fonts() {
  return {synthetic(8), synthetic(14), synthetic(16)};
}

}  // namespace vz
