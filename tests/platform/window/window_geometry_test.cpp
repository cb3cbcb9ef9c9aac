// Where the text area goes in a window, and the nearest-dot maps that scale it sharply.
#include "platform/window/window_geometry.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace vz::window {
namespace {

TEST(WindowGeometry, FirstWindowFillsMostOfTheDesktopAtFourThree) {
  struct Case {
    int desk_w, desk_h, scale;
    Rect window, text;  // the window's size, and the text area's place in it
  };
  const std::vector<Case> cases = {
      {1920, 1080, 0, {0, 0, 1310, 1000}, {15, 20, 1295, 980}},
      {1366, 768, 0, {0, 0, 900, 688}, {10, 14, 890, 674}},
      {800, 600, 0, {0, 0, 736, 562}, {8, 11, 728, 551}},
      {1920, 1080, 2, {0, 0, 1472, 1124}, {16, 22, 1456, 1102}},
      {1920, 1080, 1, {0, 0, 736, 416}, {8, 8, 728, 408}},  // scale 1: the picture unscaled
  };
  for (const Case& c : cases) {
    const Rect window = first_window(c.desk_w, c.desk_h, c.scale);
    EXPECT_EQ(window, c.window) << c.desk_w << "x" << c.desk_h << " scale " << c.scale << ": " << window.width() << "x"
                                << window.height();
    const Rect text = text_area_place(window.width(), window.height(), c.scale);
    EXPECT_EQ(text, c.text) << c.desk_w << "x" << c.desk_h << ": " << text.left << "," << text.top << " "
                            << text.width() << "x" << text.height();
  }
}

TEST(WindowGeometry, TextAreaIsTheLargestFourThreeThatLeavesTheBorderAround) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1920, 1080}, {1080, 1920}, {1311, 1001}, {1309, 999}, {640, 480}, {3840, 2160}, {2000, 700}}) {
    const Rect a = text_area_place(w, h, 0);
    EXPECT_EQ(a.width() * 3, a.height() * 4) << w << "x" << h;
    EXPECT_EQ(a.width() % 80, 0) << w << "x" << h;
    EXPECT_EQ(a.left, (w - a.width()) / 2) << w << "x" << h;
    EXPECT_EQ(a.top, (h - a.height()) / 2) << w << "x" << h;
    // The border outside it: at least the PC picture's share (8 dots of 720, 8 lines of 400).
    EXPECT_GE(a.left * 720, 8 * a.width()) << w << "x" << h;
    EXPECT_GE(a.top * 400, 8 * a.height()) << w << "x" << h;
    // One step larger would not leave it.
    const int k = a.width() / 80 + 1;
    EXPECT_TRUE(80 * k + 2 * ((80 * k * 8 + 719) / 720) > w || 60 * k + 2 * ((60 * k * 8 + 399) / 400) > h)
        << w << "x" << h;
  }
  // Scale 1 keeps the picture unscaled, centred, while it fits; smaller windows get the fit.
  EXPECT_EQ(text_area_place(1000, 600, 1), (Rect{140, 100, 860, 500}));
  EXPECT_EQ(text_area_place(500, 300, 1), (Rect{90, 30, 410, 270}));
}

// The columns each dot of the first cell gets.
std::map<int, int> first_cell_widths(const std::vector<std::uint16_t>& map, int cell_dots) {
  std::map<int, int> widths;
  for (std::uint16_t dot : map)
    if (dot < cell_dots) ++widths[dot];
  return widths;
}

TEST(WindowGeometry, EveryDotWholeColumnsAndEveryCellTheSame) {
  for (int columns : {80, 40}) {
    const int dot = columns == 40 ? 2 : 1;  // picture pixels per dot
    const int cell_dots = 9 * dot;
    for (int width : {720, 880, 1200, 1280, 1440, 2160}) {
      const std::vector<std::uint16_t> map = column_map(width, columns);
      ASSERT_EQ(static_cast<int>(map.size()), width);
      const int cell = width / columns;
      std::set<int> shown;
      for (int x = 0; x < width; ++x) {
        if (x > 0) {
          EXPECT_LE(map[static_cast<std::size_t>(x - 1)], map[static_cast<std::size_t>(x)]);
        }
        EXPECT_EQ(map[static_cast<std::size_t>(x)] % dot, 0) << "a 40-column dot is two picture pixels";
        if (x >= cell) {
          EXPECT_EQ(map[static_cast<std::size_t>(x)], map[static_cast<std::size_t>(x - cell)] + cell_dots)
              << width << " columns, x " << x;
        }
        shown.insert(map[static_cast<std::size_t>(x)]);
      }
      EXPECT_EQ(static_cast<int>(shown.size()), 720 / dot) << "a dot is missing at width " << width;
      int narrowest = 1000;
      int widest = 0;
      for (const auto& [d, n] : first_cell_widths(map, cell_dots)) {
        narrowest = std::min(narrowest, n);
        widest = std::max(widest, n);
      }
      EXPECT_LE(widest - narrowest, 1) << width;
    }
  }
  // 1280 columns: 16 a cell, two for each of the glyphs' dots 0 to 6, one for dots 7 and 8.
  const std::map<int, int> want{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}};
  EXPECT_EQ(first_cell_widths(column_map(1280, 80), 9), want);
}

TEST(WindowGeometry, EachScanLineTheNearestWholeLines) {
  for (const auto& [height, fewest, most] :
       std::vector<std::tuple<int, int, int>>{{400, 1, 1}, {960, 2, 3}, {1080, 2, 3}, {540, 1, 2}, {1620, 4, 5}}) {
    const std::vector<std::uint16_t> map = line_map(height);
    ASSERT_EQ(static_cast<int>(map.size()), height);
    std::map<int, int> lines;
    for (int y = 0; y < height; ++y) {
      if (y > 0) {
        EXPECT_LE(map[static_cast<std::size_t>(y - 1)], map[static_cast<std::size_t>(y)]);
      }
      ++lines[map[static_cast<std::size_t>(y)]];
    }
    EXPECT_EQ(static_cast<int>(lines.size()), 400) << height;
    for (const auto& [line, n] : lines) {
      EXPECT_GE(n, fewest) << height << ", scan line " << line;
      EXPECT_LE(n, most) << height << ", scan line " << line;
    }
  }
}

}  // namespace
}  // namespace vz::window
