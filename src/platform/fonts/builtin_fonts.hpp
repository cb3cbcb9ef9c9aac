#pragma once
#include <string_view>

#include "pc/fonts.hpp"

namespace vz {

// The adapter's three built-in fonts as this machine has them, in code page 437 order:
// - the ROM fonts in their TrueType conversions, Px_IBM_VGA8.ttf (8 x 16), Px_IBM_EGA8.ttf (8 x 14)
//   and Px_IBM_BIOS.ttf (8 x 8), from /usr/share/fonts/pc (Debian's fonts-pc, fonts-pc-extra);
// - where one of them, or a glyph of it, is missing: the console font default8x16 from
//   /usr/share/consolefonts for the 8 x 16 font, and the 8 x 16 font scaled by nearest row for the
//   two smaller ones;
// - the synthetic glyphs where nothing can be read.
// font_folder (VIDEZIZA_FONTDIR) names one folder that holds these files in place of both; empty
// for the installed folders.
BuiltinFonts load_builtin_fonts(std::string_view font_folder);

}  // namespace vz
