#pragma once
#include <string>

#include "pc/fonts.hpp"

namespace vz {

// The adapter's three built-in fonts from the Linux console fonts (VIDEZIZA_FONTDIR or
// /usr/share/consolefonts), in code page 437 order; synthetic glyphs where none can be read.
BuiltinFonts load_builtin_fonts();

}  // namespace vz
