// The text area scaled into window memory: each pixel the dot its maps name, nothing outside the
// changed part touched, in every pixel size.
#include "platform/window/window_scaler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vz::window {
namespace {

// Fills the window before scaling and is looked for only outside the part, so a scaled dot that
// happens to hold this byte does no harm.
constexpr std::uint8_t kUntouched = 0xEE;

TEST(WindowScaler, WritesTheNearestDotsOfThePartOnly) {
  // Every dot a value of its own, so that any wrong source shows.
  std::vector<std::uint32_t> source(720 * 400);
  for (std::uint32_t i = 0; i < source.size(); ++i) source[i] = 0x01000000u + i * 7u;
  struct Case {
    Rect area;
    int columns;
    Rect part;  // of the text area
    int bytes;
  };
  const std::vector<Case> cases = {
      {{15, 20, 1295, 980}, 80, {0, 0, 720, 400}, 4},
      {{15, 20, 1295, 980}, 80, {90, 32, 108, 48}, 4},  // two cells of row 2
      {{16, 22, 1456, 1102}, 40, {0, 384, 720, 400}, 4},
      {{8, 8, 728, 408}, 80, {0, 16, 720, 32}, 4},
      {{10, 14, 890, 674}, 80, {9, 100, 711, 116}, 2},
      {{10, 14, 890, 674}, 80, {9, 100, 711, 116}, 3},
  };
  for (const Case& c : cases) {
    const int width = c.area.left * 2 + c.area.width();
    const int height = c.area.top * 2 + c.area.height();
    const int pitch = width * c.bytes + 6;
    std::vector<std::uint8_t> window(static_cast<std::size_t>(pitch * height), kUntouched);
    Scaler scaler;
    scaler.place(c.area, c.columns);
    scaler.scale(source.data(), 720, c.part, Target{window.data(), pitch, c.bytes});
    const Rect part = scaler.window_part(c.part);
    const std::vector<std::uint16_t> columns = column_map(c.area.width(), c.columns);
    const std::vector<std::uint16_t> lines = line_map(c.area.height());
    int wrong = 0;
    int outside = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &window[static_cast<std::size_t>(y * pitch + x * c.bytes)];
        const bool inside =
            x >= part.left && x < part.left + part.width() && y >= part.top && y < part.top + part.height();
        if (!inside) {
          for (int b = 0; b < c.bytes; ++b) outside += p[b] != kUntouched;
          continue;
        }
        const std::uint32_t want =
            source[static_cast<std::size_t>(lines[static_cast<std::size_t>(y - c.area.top)] * 720 +
                                            columns[static_cast<std::size_t>(x - c.area.left)])];
        std::uint32_t got = 0;
        std::memcpy(&got, p, static_cast<std::size_t>(c.bytes));
        const std::uint32_t mask = c.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * c.bytes)) - 1;
        wrong += got != (want & mask);
      }
    EXPECT_EQ(wrong, 0) << c.area.width() << "x" << c.area.height() << ", " << c.bytes << " bytes";
    EXPECT_EQ(outside, 0) << c.area.width() << "x" << c.area.height() << ", " << c.bytes << " bytes";
    // The part is exactly the window pixels whose dots lie in the part.
    EXPECT_EQ(lines[static_cast<std::size_t>(part.top - c.area.top)], c.part.top);
    EXPECT_EQ(lines[static_cast<std::size_t>(part.top - c.area.top + part.height() - 1)], c.part.bottom - 1);
    EXPECT_EQ(columns[static_cast<std::size_t>(part.left - c.area.left)], c.part.left);
    EXPECT_EQ(columns[static_cast<std::size_t>(part.left - c.area.left + part.width() - 1)] / (c.columns == 40 ? 2 : 1),
              (c.part.right - 1) / (c.columns == 40 ? 2 : 1));
  }
}

}  // namespace
}  // namespace vz::window
