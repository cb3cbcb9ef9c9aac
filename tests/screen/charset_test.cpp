#include "screen/charset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vz {
namespace {

// Built-in fonts whose rows tell both the font and the row apart: row j (from 0) of glyph c in the
// font of height h is (c + j + tag(h)) mod 256. Glyph 219 is a full block in every font.
int tag(int height) {
  return height == 8 ? 0 : height == 14 ? 85 : 170;
}

Font tagged(int height) {
  Font f{height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height))};
  for (int c = 0; c < 256; ++c)
    for (int j = 0; j < height; ++j)
      f.glyphs[static_cast<std::size_t>(c * height + j)] =
          c == 219 ? 0xFF : static_cast<std::uint8_t>((c + j + tag(height)) & 0xFF);
  return f;
}

BuiltinFonts tagged_fonts() {
  return {tagged(8), tagged(14), tagged(16)};
}

struct SourceRow {
  int font = 0;  // height of the source font, 0 for a blank row
  int row = 0;   // from 1
  friend bool operator==(const SourceRow&, const SourceRow&) = default;
};

std::string describe(const SourceRow& s) {
  return s.font == 0 ? "blank" : std::to_string(s.font) + ":" + std::to_string(s.row);
}

// Which row of which source font row r (from 1) of the loaded font holds, judged over all glyphs
// except the full block.
SourceRow identify(const Font& font, int r) {
  auto at = [&](int c) { return font.glyphs[static_cast<std::size_t>(c * font.height + r - 1)]; };
  bool blank = true;
  for (int c = 0; c < 256; ++c)
    if (c != 219 && at(c) != 0) blank = false;
  if (blank) return {};
  const int k = at(0);
  for (int c = 0; c < 256; ++c)
    if (c != 219 && at(c) != ((c + k) & 0xFF)) return {-1, -1};
  for (int h : {8, 14, 16})
    if (k >= tag(h) && k < tag(h) + h) return {h, k - tag(h) + 1};
  return {-1, -1};
}

// The row table of the character set change, written out per height.
SourceRow expected_row(int height, int r) {
  switch (height) {
    case 8: return {8, r};
    case 14: return {14, r};
    case 16: return {16, r};
    case 9: return r <= 8 ? SourceRow{8, r} : SourceRow{};
    case 10:
    case 11: return (r >= 2 && r <= 9) ? SourceRow{8, r - 1} : SourceRow{};
    case 12: return {14, r + 1};
    case 13: return {14, r};
    case 15: return {16, r};
    case 17: return {16, r <= 16 ? r : 16};
    case 18:
    case 19: return {16, r == 1 ? 1 : r <= 17 ? r - 1 : 16};
    default: return {16, static_cast<int>(std::floor(static_cast<double>(r) / height * 16 + 0.5))};
  }
}

struct RowCase {
  int wanted;
  int height;
  int rows;
};

TEST(Changefont, RowCountsFollowTheHeightLimits) {
  const std::vector<RowCase> cases = {
      {25, 16, 25},
      {50, 8, 50},
      {28, 14, 28},
      {43, 9, 44},
      {40, 10, 40},
      {36, 11, 36},
      {33, 12, 33},
      {30, 13, 30},
      {26, 15, 26},
      {23, 17, 23},
      {22, 18, 22},
      {21, 19, 21},
      {20, 20, 20},
      {15, 26, 15},
      {13, 30, 13},
      {12, 32, 12},
      {1, 32, 12},
      {51, 8, 50},
      {400, 8, 50},
      {-1, 8, 50},
      {-25, 8, 50},
      {32767, 8, 50},
      {-32768, 8, 50},
      // No height follows from 0 rows: the division is skipped and the lower limit gives 8.
      {0, 8, 50},
  };
  for (int columns : {80, 40}) {
    for (const auto& c : cases) {
      TextAdapter screen(tagged_fonts());
      screen.set_mode(columns);
      screen.put(0, 'X', 0x1E);
      std::int16_t rows = static_cast<std::int16_t>(c.wanted);
      CHANGEFONT(screen, rows);
      SCOPED_TRACE("wanted " + std::to_string(c.wanted) + " at " + std::to_string(columns) + " columns");
      EXPECT_EQ(rows, c.rows);
      EXPECT_EQ(screen.font().height, c.height);
      EXPECT_EQ(screen.rows(), c.rows);
      EXPECT_EQ(screen.columns(), columns);
      EXPECT_EQ(screen.cell(0), (Cell{'X', 0x1E}));
    }
  }
}

// Every height that a row count can lead to: each glyph row comes from the source row of the table.
TEST(Changefont, GlyphRowsFollowTheTableForEveryReachableHeight) {
  std::vector<bool> seen(33, false);
  for (int wanted = 1; wanted <= 51; ++wanted) {
    TextAdapter screen(tagged_fonts());
    std::int16_t rows = static_cast<std::int16_t>(wanted);
    CHANGEFONT(screen, rows);
    const Font& font = screen.font();
    ASSERT_EQ(font.glyphs.size(), 256u * static_cast<std::size_t>(font.height));
    if (seen[static_cast<std::size_t>(font.height)]) continue;
    seen[static_cast<std::size_t>(font.height)] = true;
    for (int r = 1; r <= font.height; ++r) {
      const SourceRow want = expected_row(font.height, r);
      const SourceRow got = identify(font, r);
      EXPECT_EQ(got, want) << "height " << font.height << " row " << r << ": got " << describe(got) << ", want "
                           << describe(want);
    }
  }
  for (int h : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28, 30, 32})
    EXPECT_TRUE(seen[static_cast<std::size_t>(h)]) << "height " << h << " never built";
}

TEST(Changefont, StretchedRowsAtHeight20) {
  TextAdapter screen(tagged_fonts());
  std::int16_t rows = 20;
  CHANGEFONT(screen, rows);
  const std::vector<int> want = {1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 14, 15, 16};
  for (int r = 1; r <= 20; ++r)
    EXPECT_EQ(identify(screen.font(), r), (SourceRow{16, want[static_cast<std::size_t>(r - 1)]})) << r;
}

// A column of full blocks shows a gap between screen rows at height 10, none at height 18.
TEST(Changefont, FullBlockGapAtHeight10NotAt18) {
  auto block_rows = [](std::int16_t wanted) {
    TextAdapter screen(tagged_fonts());
    CHANGEFONT(screen, wanted);
    const Font& f = screen.font();
    return std::vector<std::uint8_t>(f.glyphs.begin() + 219 * f.height, f.glyphs.begin() + 220 * f.height);
  };
  std::vector<std::uint8_t> at10(10, 0xFF);
  at10.front() = 0;
  at10.back() = 0;
  EXPECT_EQ(block_rows(40), at10);
  EXPECT_EQ(block_rows(22), std::vector<std::uint8_t>(18, 0xFF));
}

}  // namespace
}  // namespace vz
