// The adapter reads its built-in fonts only when glyphs are asked for, and a character set change
// gives its row count without them.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/text_adapter.hpp"
#include "screen/charset.hpp"

namespace vz {
namespace {

TEST(FontSource, RowCountsNeedNoFontAndGlyphsReadItOnce) {
  int reads = 0;
  TextAdapter screen(FontSource([&reads] {
    ++reads;
    return synthetic_fonts();
  }));
  std::int16_t rows = 43;
  CHANGEFONT(screen, rows);
  EXPECT_EQ(rows, 44);
  EXPECT_EQ(screen.rows(), 44);
  EXPECT_EQ(screen.font_height(), 9);
  EXPECT_EQ(reads, 0);

  // Height 9: the 8 x 8 font's rows 1 to 8 and a blank ninth row.
  const Font& font = screen.font();
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(font.height, 9);
  const Font& rom = *screen.builtin_font(8);
  for (int c : {0, 65, 219, 255}) {
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(font.glyphs[static_cast<std::size_t>(c * 9 + r)], rom.glyphs[static_cast<std::size_t>(c * 8 + r)]);
    EXPECT_EQ(font.glyphs[static_cast<std::size_t>(c * 9 + 8)], 0);
  }

  // A later mode set and change rebuild the glyphs from the fonts already read.
  screen.set_mode(40);
  rows = 25;
  CHANGEFONT(screen, rows);
  EXPECT_EQ(screen.font().glyphs, screen.builtin_font(16)->glyphs);
  EXPECT_EQ(reads, 1);
}

// A copy of the adapter (a test's snapshot of a screen) shares the fonts rather than reading again.
TEST(FontSource, CopiesShareTheFontsRead) {
  int reads = 0;
  TextAdapter screen(FontSource([&reads] {
    ++reads;
    return synthetic_fonts();
  }));
  const TextAdapter copy = screen;
  EXPECT_EQ(copy.font().height, 16);
  EXPECT_EQ(screen.font().glyphs, copy.font().glyphs);
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace vz
