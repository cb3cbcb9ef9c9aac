#pragma once
// The adapter's ROM fonts from their TrueType conversions (Debian's fonts-pc and fonts-pc-extra),
// read through FreeType.
#include <optional>
#include <string>

#include "platform/fonts/font_files.hpp"

namespace vz {

// Reads a pixel font drawn on a grid of whole pixels at the size that makes its cells 8 pixels
// wide (16 pixels to the em for the 8 x 16 and 8 x 14 fonts, 8 for the 8 x 8 one), rendered in
// monochrome, each code page 437 byte taking the glyph of its Unicode character. Nothing when the
// file is not a regular file, not a font, or not a font of 8-pixel cells `height` rows high.
std::optional<CodedFont> read_truetype_font(const std::string& path, int height);

}  // namespace vz
