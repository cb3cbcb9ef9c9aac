/*
 * Looks up the FreeType entry points once, on the first call, and hands every caller the same
 * table or null.
 */
#include "platform/fonts/freetype_calls.hpp"

#include "platform/posix/shared_library.hpp"

namespace vz {

const FreeTypeCalls* freetype_calls() {
  // The three statics are initialised in this order: the table needs the library, and the check
  // needs the table.
  static SharedLibrary library("libfreetype.so.6");
  static const FreeTypeCalls calls{
      library.symbol<decltype(::FT_Init_FreeType)>("FT_Init_FreeType"),
      library.symbol<decltype(::FT_Done_FreeType)>("FT_Done_FreeType"),
      library.symbol<decltype(::FT_New_Memory_Face)>("FT_New_Memory_Face"),
      library.symbol<decltype(::FT_Done_Face)>("FT_Done_Face"),
      library.symbol<decltype(::FT_Set_Pixel_Sizes)>("FT_Set_Pixel_Sizes"),
      library.symbol<decltype(::FT_Get_Char_Index)>("FT_Get_Char_Index"),
      library.symbol<decltype(::FT_Load_Glyph)>("FT_Load_Glyph"),
      library.symbol<decltype(::FT_Render_Glyph)>("FT_Render_Glyph"),
  };
  // All or nothing, so a caller tests one pointer and then uses each member without a check.
  static const bool complete = calls.init && calls.done && calls.new_memory_face && calls.done_face &&
                               calls.set_pixel_sizes && calls.get_char_index && calls.load_glyph && calls.render_glyph;
  return complete ? &calls : nullptr;
}

}  // namespace vz
