#include "pc/text_adapter.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vz {
namespace {

// Loads a font of this height whose glyphs are all zero; false when the adapter refused it.
bool load_height(TextAdapter& video, int height) {
  return video.load_font(height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height)));
}

// Every cell index of every screen the adapter can have (both widths, every font height): writes
// inside land in their cell, writes outside are dropped and reads outside give a blank in 0.
TEST(TextAdapter, CellsOfEveryScreenSize) {
  TextAdapter video;
  for (int columns : {40, 80}) {
    for (int height = 8; height <= 32; ++height) {
      SCOPED_TRACE(std::to_string(columns) + " columns, height " + std::to_string(height));
      video.set_mode(columns);
      ASSERT_TRUE(load_height(video, height));
      const int rows = TextAdapter::kScanLines / height;
      ASSERT_EQ(video.rows(), rows);
      ASSERT_EQ(video.cell_count(), columns * rows);
      for (int i = -2; i < TextAdapter::kMaxCells + 2; ++i) {
        video.put(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7));
        video.put_char(i, static_cast<std::uint8_t>(i + 1));
        video.put_attr(i, static_cast<std::uint8_t>(i * 7 + 1));
      }
      for (int i = -2; i < TextAdapter::kMaxCells + 2; ++i) {
        const Cell want = i >= 0 && i < columns * rows
                              ? Cell{static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i * 7 + 1)}
                              : Cell{32, 0};
        ASSERT_EQ(video.cell(i), want) << "cell " << i;
      }
      EXPECT_EQ(video.cell_at(rows - 1, columns - 1), video.cell(columns * rows - 1));
      EXPECT_EQ(video.save_cells().size(), static_cast<std::size_t>(columns * rows));
    }
  }
}

// Saved cells go back as far as the screen reaches; a longer save is cut at its end.
TEST(TextAdapter, RestoreCellsPutsBackWhatFits) {
  TextAdapter video;
  for (int i = 0; i < video.cell_count(); ++i) video.put(i, 'a', 0x1F);
  const std::vector<Cell> saved = video.save_cells();
  ASSERT_TRUE(load_height(video, 8));  // 50 rows
  for (int i = 0; i < video.cell_count(); ++i) video.put(i, 'z', 0x40);
  video.restore_cells(saved);
  EXPECT_EQ(video.cell(80 * 25 - 1), (Cell{'a', 0x1F}));
  EXPECT_EQ(video.cell(80 * 25), (Cell{'z', 0x40}));
  std::vector<Cell> too_many(static_cast<std::size_t>(TextAdapter::kMaxCells) + 10, Cell{'q', 1});
  video.set_mode(40);
  video.restore_cells(too_many);
  EXPECT_EQ(video.cell(40 * 25 - 1), (Cell{'q', 1}));
  EXPECT_EQ(video.cell(40 * 25), (Cell{32, 0}));
}

// Every entry takes every byte value of every component and keeps its low 6 bits, as the
// palette's converter does; entries outside 0..63 are neither written nor read.
TEST(TextAdapter, PaletteWritesKeepSixBits) {
  TextAdapter video;
  for (int entry = 0; entry < TextAdapter::kPaletteEntries; ++entry) {
    for (int v = 0; v < 256; ++v) {
      const auto b = static_cast<std::uint8_t>(v);
      video.set_palette(entry, b, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v ^ 0x55));
      const Rgb666 want{static_cast<std::uint8_t>(v & 63), static_cast<std::uint8_t>((255 - v) & 63),
                        static_cast<std::uint8_t>((v ^ 0x55) & 63)};
      ASSERT_EQ(video.palette(entry), want) << "entry " << entry << " value " << v;
    }
  }
  const auto block = video.read_palette_block();
  video.set_palette(-1, 1, 1, 1);
  video.set_palette(64, 1, 1, 1);
  EXPECT_EQ(video.read_palette_block(), block);
  EXPECT_EQ(video.palette(64), Rgb666{});
  EXPECT_EQ(video.palette(-1), Rgb666{});

  std::array<std::uint8_t, 192> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 60);
  video.write_palette_block(bytes);
  const auto read = video.read_palette_block();
  for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(read[i], bytes[i] & 63) << i;
  EXPECT_EQ(video.palette(1), (Rgb666{63 & 63, 64 & 63, 65 & 63}));
}

// The power-on palette: each entry is made of the six colour bits (blue, green, red at 2/3,
// then at 1/3 of full), so all 64 differ; the colour table names 0-5, 20, 7 and 56-63.
TEST(TextAdapter, StandardPaletteAndColourTable) {
  TextAdapter video;
  video.set_palette(7, 0, 0, 0);
  video.set_mode(80);
  std::set<std::tuple<int, int, int>> seen;
  for (int n = 0; n < 64; ++n) {
    const Rgb666 c = video.palette(n);
    EXPECT_EQ(c, TextAdapter::standard_palette_entry(n));
    for (int component : {c.r, c.g, c.b}) EXPECT_TRUE(component % 21 == 0) << "entry " << n;
    seen.insert({c.r, c.g, c.b});
  }
  EXPECT_EQ(seen.size(), 64U);
  EXPECT_EQ(video.palette(1), (Rgb666{0, 0, 42}));     // blue
  EXPECT_EQ(video.palette(7), (Rgb666{42, 42, 42}));   // light grey
  EXPECT_EQ(video.palette(20), (Rgb666{42, 21, 0}));   // brown
  EXPECT_EQ(video.palette(56), (Rgb666{21, 21, 21}));  // dark grey
  EXPECT_EQ(video.palette(57), (Rgb666{21, 21, 63}));  // light blue
  EXPECT_EQ(video.palette(62), (Rgb666{63, 63, 21}));  // yellow
  EXPECT_EQ(video.palette(63), (Rgb666{63, 63, 63}));  // white

  const int table[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = -3; c < 19; ++c) {
    const int want = c >= 0 && c < 16 ? table[c] : -1;
    EXPECT_EQ(video.colour_entry(c), want) << "colour " << c;
    EXPECT_EQ(TextAdapter::standard_colour_entry(c), want) << "colour " << c;
    EXPECT_EQ(video.colour_rgb(c), want < 0 ? video.palette(0) : video.palette(want)) << "colour " << c;
  }
}

// The border shows one of the 64 entries: only the low 6 bits of a value count.
TEST(TextAdapter, BorderEntryKeepsSixBits) {
  TextAdapter video;
  for (int v = 0; v < 256; ++v) {
    video.set_border_entry(v);
    ASSERT_EQ(video.border_entry(), v & 63) << v;
  }
  video.set_mode(40);
  EXPECT_EQ(video.border_entry(), 0);
}

// The blink switch, the cursor and everything else the mode set puts back to its power-on state.
TEST(TextAdapter, ModeSetResetsTheAdapter) {
  TextAdapter video;
  for (int columns : {40, 80, 0, 132}) {
    SCOPED_TRACE(columns);
    video.set_blinking(false);
    EXPECT_FALSE(video.blinking());
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    EXPECT_FALSE(video.cursor_visible());
    video.set_cursor(3, 4);
    video.set_border_entry(9);
    video.set_palette(3, 1, 2, 3);
    ASSERT_TRUE(load_height(video, 8));
    video.put(5, 'x', 0x4E);
    video.scroll(0, 0, 3, 3, true, 0);
    const auto before = video.generation();

    video.set_mode(columns);

    EXPECT_GT(video.generation(), before);
    EXPECT_EQ(video.columns(), columns == 40 ? 40 : 80);
    EXPECT_EQ(video.rows(), 25);
    EXPECT_EQ(video.font().height, 16);
    EXPECT_TRUE(video.blinking());
    EXPECT_EQ(video.cursor_shape(), TextAdapter::kCursorStandard);
    EXPECT_TRUE(video.cursor_visible());
    EXPECT_EQ(video.cursor_row(), 0);
    EXPECT_EQ(video.cursor_column(), 0);
    EXPECT_EQ(video.border_entry(), 0);
    EXPECT_EQ(video.palette(3), TextAdapter::standard_palette_entry(3));
    EXPECT_EQ(video.cell(5), (Cell{32, 7}));
    EXPECT_TRUE(video.take_scrolls().empty());
  }
  // Bit 5 of the cursor's start line hides it, whatever the other bits are.
  for (int shape = 0; shape < 0x10000; shape += 0x100) {
    video.set_cursor_shape(static_cast<std::uint16_t>(shape | 0x07));
    ASSERT_EQ(video.cursor_visible(), (shape & 0x2000) == 0) << shape;
  }
}

// A one-row scroll of a rectangle moves only its cells, blanks the uncovered row in the given
// attribute, is clipped to the screen and is recorded (clipped) for the display.
TEST(TextAdapter, OneRowScrollsOfARectangle) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    bool up;
    bool recorded;
    int rec_top, rec_left, rec_bottom, rec_right;
  };
  const Case cases[] = {
      {"window up", 1, 0, 23, 79, true, true, 1, 0, 23, 79},
      {"window down", 1, 0, 23, 79, false, true, 1, 0, 23, 79},
      {"inner block up", 5, 10, 8, 20, true, true, 5, 10, 8, 20},
      {"inner block down", 5, 10, 8, 20, false, true, 5, 10, 8, 20},
      {"one row", 4, 0, 4, 79, true, true, 4, 0, 4, 79},
      {"clipped to the screen", -3, -1, 40, 100, false, true, 0, 0, 24, 79},
      {"empty", 9, 0, 8, 79, true, false, 0, 0, 0, 0},
      {"below the screen", 30, 0, 35, 79, true, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextAdapter video;
    auto mark = [](int r, int col) { return Cell{static_cast<std::uint8_t>('A' + r), static_cast<std::uint8_t>(col)}; };
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) video.put(r * 80 + col, mark(r, col).ch, mark(r, col).attr);

    video.scroll(c.top, c.left, c.bottom, c.right, c.up, 0x5A);

    const auto records = video.take_scrolls();
    EXPECT_TRUE(video.take_scrolls().empty());
    ASSERT_EQ(records.size(), c.recorded ? 1U : 0U);
    const int top = c.recorded ? c.rec_top : 99, bottom = c.recorded ? c.rec_bottom : -1;
    const int left = c.recorded ? c.rec_left : 99, right = c.recorded ? c.rec_right : -1;
    if (c.recorded) {
      EXPECT_EQ(records[0].top, top);
      EXPECT_EQ(records[0].left, left);
      EXPECT_EQ(records[0].bottom, bottom);
      EXPECT_EQ(records[0].right, right);
      EXPECT_EQ(records[0].up, c.up);
      EXPECT_EQ(records[0].blank_attr, 0x5A);
    }
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        Cell want = mark(r, col);
        if (r >= top && r <= bottom && col >= left && col <= right) {
          const int blank_row = c.up ? bottom : top;
          want = r == blank_row ? Cell{32, 0x5A} : mark(c.up ? r + 1 : r - 1, col);
        }
        ASSERT_EQ(video.cell_at(r, col), want) << "row " << r << " column " << col;
      }
  }
}

// Any height from 8 to 32 with 256 glyphs loads and gives 400 div height rows, the cells kept;
// anything else is refused and changes nothing. The built-in fonts are the 8, 14 and 16 rows.
TEST(TextAdapter, FontHeightsAndRows) {
  TextAdapter video;
  video.put(0, 'k', 0x21);
  for (int height = 0; height <= 40; ++height) {
    SCOPED_TRACE(height);
    std::vector<std::uint8_t> glyphs(256 * static_cast<std::size_t>(height), static_cast<std::uint8_t>(height));
    const Font before = video.font();
    const int rows_before = video.rows();
    const bool ok = video.load_font(height, glyphs);
    EXPECT_EQ(ok, height >= 8 && height <= 32);
    if (ok) {
      EXPECT_EQ(video.rows(), 400 / height);
      EXPECT_EQ(video.font().height, height);
      EXPECT_EQ(video.font().glyphs, glyphs);
    } else {
      EXPECT_EQ(video.rows(), rows_before);
      EXPECT_EQ(video.font().glyphs, before.glyphs);
    }
    EXPECT_EQ(video.cell(0), (Cell{'k', 0x21}));
    if (height >= 8 && height <= 32) {
      glyphs.push_back(0);  // one byte too many
      EXPECT_FALSE(video.load_font(height, glyphs));
    }
  }
  for (int height = 0; height <= 40; ++height) {
    const Font* rom = video.builtin_font(height);
    EXPECT_EQ(rom != nullptr, height == 8 || height == 14 || height == 16) << height;
    if (rom != nullptr) {
      EXPECT_EQ(rom->height, height);
    }
  }
}

}  // namespace
}  // namespace vz
