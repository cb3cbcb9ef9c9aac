#pragma once
// FreeType, loaded from libfreetype.so.6 when a ROM font is first read.
#include <ft2build.h>
#include FT_FREETYPE_H

namespace vz {

struct FreeTypeCalls {
  decltype(&::FT_Init_FreeType) init = nullptr;
  decltype(&::FT_Done_FreeType) done = nullptr;
  decltype(&::FT_New_Memory_Face) new_memory_face = nullptr;
  decltype(&::FT_Done_Face) done_face = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) set_pixel_sizes = nullptr;
  decltype(&::FT_Get_Char_Index) get_char_index = nullptr;
  decltype(&::FT_Load_Glyph) load_glyph = nullptr;
  decltype(&::FT_Render_Glyph) render_glyph = nullptr;
};

// The calls, loaded at the first use; null when the library or one of them cannot be loaded
// (which leaves a note).
const FreeTypeCalls* freetype_calls();

}  // namespace vz
