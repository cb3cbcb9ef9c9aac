#pragma once
// The adapter's built-in fonts in the browser: the ROM fonts of the build machine, written into
// the build as source by videziza-glyphs (src/web/make_glyphs.cpp).
#include <cstdint>
#include <iterator>

#include "pc/fonts.hpp"

namespace vz::browser {

BuiltinFonts page_fonts();

}  // namespace vz::browser
