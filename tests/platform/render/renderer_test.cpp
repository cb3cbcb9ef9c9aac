// The text picture pixel for pixel on small screens.
#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/charset.hpp"

namespace vz::render {
namespace {

// A font whose every glyph row is the same byte.
std::vector<std::uint8_t> solid_font(int height, std::uint8_t row) {
  return std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height), row);
}

// One scan line of a cell as text: '#' where the pixel has colour `ink`, '.' elsewhere.
std::string cell_line(const Picture& p, int columns, int font_height, int row, int column, int line, Pixel ink) {
  const int dot = columns == 40 ? 2 : 1;
  std::string out;
  for (int x = 0; x < 9 * dot; ++x)
    out += p.at(kBorderX + column * 9 * dot + x, kBorderY + row * font_height + line) == ink ? '#' : '.';
  return out;
}

const Pixel kYellow{255, 255, 85, 255};  // colour 14, palette entry 62 (63, 63, 21)
const Pixel kBlue{0, 0, 170, 255};       // colour 1, entry 1 (0, 0, 42)
const Pixel kLightBlue{85, 85, 255, 255};

struct Case {
  const char* name;
  std::function<void(TextAdapter&)> setup;
  Phase phase;
  int line;  // scan line of the top-left cell
  Pixel ink;
  std::string want;
};

TEST(Renderer, TopLeftCellPixelForPixel) {
  const std::vector<Case> cases = {
      {"glyph bits from the left, ninth dot blank for letters",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0xA5));
         v.put(0, 'A', 0x1E);
       },
       {},
       3,
       kYellow,
       "#.#..#.#."},
      {"ninth dot repeats the eighth for line drawing",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0xA5));
         v.put(0, 0xC4, 0x1E);
       },
       {},
       3,
       kYellow,
       "#.#..#.##"},
      {"40 columns double every dot",
       [](TextAdapter& v) {
         v.set_mode(40);
         v.load_font(16, solid_font(16, 0xC1));
         v.put(0, 0xDB, 0x1E);
       },
       {},
       0,
       kYellow,
       "####..........####"},
      {"blinking cell in its on phase",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0xF0));
         v.put(0, 'B', 0x9E);
       },
       {true, true},
       5,
       kYellow,
       "####....."},
      {"blinking cell in its off phase shows only background",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0xF0));
         v.put(0, 'B', 0x9E);
       },
       {false, true},
       5,
       kBlue,
       "#########"},
      {"bright background when blinking is off, in both phases",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0xF0));
         v.set_blinking(false);
         v.put(0, 'B', 0x9E);
       },
       {false, false},
       5,
       kLightBlue,
       "....#####"},
      {"a faded palette entry in 8 bits, rounded",
       [](TextAdapter& v) {
         v.load_font(16, solid_font(16, 0x0F));
         v.set_palette(1, 10, 20, 63);
         v.put(0, 'C', 0x17);
       },
       {},
       0,
       Pixel{40, 81, 255, 255},
       "####....#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextAdapter video;
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    c.setup(video);
    const Picture p = render(video, c.phase);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    EXPECT_EQ(cell_line(p, video.columns(), video.font_height(), 0, 0, c.line, c.ink), c.want);
  }
}

// The ninth dot over every code: only C0 to DF hex extend the eighth dot.
TEST(Renderer, NinthDotForEveryCode) {
  TextAdapter video;
  video.load_font(16, solid_font(16, 0x01));
  for (int ch = 0; ch < 256; ++ch) video.put(ch, static_cast<std::uint8_t>(ch), 0x0F);
  const Picture p = render(video, {});
  const Pixel white{255, 255, 255, 255};
  for (int ch = 0; ch < 256; ++ch) {
    const bool want = ch >= 0xC0 && ch <= 0xDF;
    EXPECT_EQ(cell_line(p, 80, 16, ch / 80, ch % 80, 0, white), want ? ".......##" : ".......#.") << ch;
  }
}

// The VGA BIOS's cursor emulation at every height 8 to 32, from its rules: the standard underline
// (start 6, end 7 of an 8-line cell) keeps its thickness at the bottom of the cell, moved up by
// one line where the cell's last line is past 12.
TEST(Renderer, StandardCursorLinesAtEveryHeight) {
  const CursorLines want[] = {
      {6, 7},   {7, 8},   {8, 9},   {9, 10},  {10, 11}, {11, 12}, {11, 12}, {12, 13}, {13, 14},
      {14, 15}, {15, 16}, {16, 17}, {17, 18}, {18, 19}, {19, 20}, {20, 21}, {21, 22}, {22, 23},
      {23, 24}, {24, 25}, {25, 26}, {26, 27}, {27, 28}, {28, 29}, {29, 30},
  };
  for (int h = 8; h <= 32; ++h) EXPECT_EQ(cursor_lines(TextAdapter::kCursorStandard, h), want[h - 8]) << "height " << h;
}

// Shapes that the BIOS's rules treat each their own way, at 8, 9, 14 and 16 lines: an end line of
// 3 or less is taken as it is (0003); a block of four lines or more that starts below the third
// line becomes the lower half of the cell (0407); an underline given below an 8-line cell is
// moved to the bottom of the cell like any other (1010 hex: start and end 16).
TEST(Renderer, CursorShapesByTheBiosRules) {
  struct ShapeCase {
    std::uint16_t shape;
    int height;
    CursorLines lines;
  };
  const ShapeCase cases[] = {
      {0x0003, 8, {0, 3}}, {0x0003, 9, {0, 3}}, {0x0003, 14, {0, 3}},   {0x0003, 16, {0, 3}},
      {0x0407, 8, {4, 7}}, {0x0407, 9, {4, 8}}, {0x0407, 14, {7, 13}},  {0x0407, 16, {8, 15}},
      {0x1010, 8, {7, 7}}, {0x1010, 9, {8, 8}}, {0x1010, 14, {12, 12}}, {0x1010, 16, {14, 14}},
  };
  for (const ShapeCase& c : cases)
    EXPECT_EQ(cursor_lines(c.shape, c.height), c.lines)
        << "shape " << std::hex << c.shape << std::dec << " height " << c.height;
}

// Other shapes as the emulation places them, drawn on their lines, blinking.
TEST(Renderer, CursorScaledToTheFontHeight) {
  struct HeightCase {
    int height;
    std::uint16_t shape;
    int first;
    int last;
  };
  const std::vector<HeightCase> cases = {
      {8, 0x0607, 6, 7},   {14, 0x0607, 11, 12}, {16, 0x0607, 13, 14}, {9, 0x0607, 7, 8},    {32, 0x0607, 29, 30},
      {16, 0x0007, 0, 15}, {14, 0x000D, 0, 13},  {16, 0x0307, 8, 15},  {20, 0x0707, 18, 18}, {16, 0x0002, 0, 2},
      {16, 0x2607, 1, 0},  {16, 0x0705, 5, 15},  {16, 0x0700, 1, 0},   {8, 0x0000, 0, 0},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height) + " shape " + std::to_string(c.shape));
    EXPECT_EQ(cursor_lines(c.shape, c.height), (CursorLines{c.first, c.last}));
    TextAdapter video;
    video.load_font(c.height, solid_font(c.height, 0x00));
    video.put(83, ' ', 0x1E);
    video.set_cursor(1, 3);
    video.set_cursor_shape(c.shape);
    for (bool on : {true, false}) {
      const Picture p = render(video, Phase{true, on});
      for (int line = 0; line < c.height; ++line) {
        const bool lit = on && line >= c.first && line <= c.last;
        EXPECT_EQ(cell_line(p, 80, c.height, 1, 3, line, kYellow), lit ? "#########" : ".........")
            << "line " << line << (on ? " on" : " off");
      }
    }
  }
}

// Fonts built for other row counts: every scan line of a cell shows the row the table gives it,
// and the scan lines below the last full row show the border colour (overscan).
TEST(Renderer, BuiltFontsShowTheirRows) {
  // Source row j (from 1) of every built-in font is the byte j, tagged by the font's height.
  auto font = [](int h) {
    Font f{h, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(h))};
    for (int c = 0; c < 256; ++c)
      for (int j = 0; j < h; ++j)
        f.glyphs[static_cast<std::size_t>(c * h + j)] = static_cast<std::uint8_t>((h << 3) | (j + 1));
    return f;
  };
  struct Built {
    int wanted_rows;
    int height;
    std::vector<int> source_rows;  // per scan line, 0 blank
  };
  const std::vector<Built> cases = {
      {43, 9, {1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {33, 12, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {30, 13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {20, 20, {1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 14, 15, 16}},
      {12, 32, {1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,
                9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16}},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    TextAdapter video(BuiltinFonts{font(8), font(14), font(16)});
    std::int16_t rows = static_cast<std::int16_t>(c.wanted_rows);
    CHANGEFONT(video, rows);
    ASSERT_EQ(video.font_height(), c.height);
    video.set_border_entry(4);
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    const int source = c.height <= 11 ? 8 : c.height <= 14 ? 14 : 16;
    const int last_row = video.rows() - 1;
    video.put(last_row * 80 + 5, 'x', 0x0F);
    const Picture p = render(video, {});
    const Pixel white{255, 255, 255, 255};
    for (int line = 0; line < c.height; ++line) {
      const int j = c.source_rows[static_cast<std::size_t>(line)];
      std::string want(9, '.');
      const int bits = j == 0 ? 0 : (source << 3) | j;
      for (int d = 0; d < 8; ++d) want[static_cast<std::size_t>(d)] = ((bits >> (7 - d)) & 1) != 0 ? '#' : '.';
      EXPECT_EQ(cell_line(p, 80, c.height, last_row, 5, line, white), want) << "line " << line;
    }
    const Pixel border{170, 0, 0, 255};
    for (int y = kBorderY + video.rows() * c.height; y < kBorderY + kTextHeight; ++y)
      for (int x = kBorderX; x < kBorderX + kTextWidth; x += 97) EXPECT_EQ(p.at(x, y), border) << x << "," << y;
    EXPECT_EQ(p.at(kBorderX + 8, kBorderY + video.rows() * c.height - 1), (Pixel{0, 0, 0, 255}))
        << "the last text line";
    EXPECT_EQ(p.at(kBorderX - 1, kBorderY + kTextHeight - 1), (Pixel{170, 0, 0, 255}));
  }
}

TEST(Renderer, BorderAllAround) {
  TextAdapter video;
  video.set_border_entry(0x3F);
  video.set_palette(0x3F, 63, 32, 0);
  const Picture p = render(video, {});
  const Pixel border{255, 130, 0, 255};
  for (int x = 0; x < kWidth; ++x) {
    EXPECT_EQ(p.at(x, 0), border);
    EXPECT_EQ(p.at(x, kHeight - 1), border);
  }
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(p.at(kBorderX - 1, y), border);
    EXPECT_EQ(p.at(kBorderX + kTextWidth, y), border);
  }
  EXPECT_EQ(p.at(kBorderX, kBorderY), (Pixel{0, 0, 0, 255}));
}

// Every 6-bit level: v x 255 / 63 rounded to the nearest whole number.
TEST(Renderer, SixBitLevelsInEightBits) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(scale_6_to_8(static_cast<std::uint8_t>(v)), static_cast<int>(std::lround(v * 255.0 / 63.0))) << v;
}

TEST(Renderer, BlinkPhases) {
  // The cursor turns every 8 frames at 70 a second, text every 16.
  EXPECT_EQ(phase_at(0), (Phase{true, true}));
  EXPECT_EQ(phase_at(114'285), (Phase{true, true}));
  EXPECT_EQ(phase_at(114'286), (Phase{true, false}));
  EXPECT_EQ(phase_at(228'572), (Phase{false, true}));
  EXPECT_EQ(phase_at(457'143), (Phase{true, true}));
  std::uint64_t t = 0;
  for (int i = 0; i < 50; ++i) {
    const std::uint64_t next = next_phase_change_us(t);
    ASSERT_GT(next, t);
    EXPECT_EQ(phase_at(next - 1), phase_at(t));
    EXPECT_NE(phase_at(next), phase_at(t));
    t = next;
  }
}

}  // namespace
}  // namespace vz::render
