// What the page shows of the screen: the changed part of the picture, the blink phase as far as
// it shows, and the screen's text.
#include "platform/browser/page_screen.hpp"

#include <gtest/gtest.h>

namespace vz::browser {
namespace {

TEST(PageScreen, ChangedPartBoundsEveryChangedPixel) {
  TextAdapter video;
  const render::Picture before = render::render(video, {});
  EXPECT_TRUE(changed_part(before, before).empty());
  // One character at row 2, column 3: its cell, 9 dots by 16 lines inside the 8-dot border.
  video.put(2 * 80 + 3, 'A', 0x1F);
  const render::Picture after = render::render(video, {});
  const render::Rect d = changed_part(before, after);
  EXPECT_GE(d.left, render::kBorderX + 3 * 9);
  EXPECT_LE(d.right, render::kBorderX + 4 * 9);
  EXPECT_GE(d.top, render::kBorderY + 2 * 16);
  EXPECT_LE(d.bottom, render::kBorderY + 3 * 16);
  // Outside the part the pictures are equal; the part's own edges hold a change.
  bool edge[4] = {};
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const bool same = before.at(x, y) == after.at(x, y);
      const bool inside = x >= d.left && x < d.right && y >= d.top && y < d.bottom;
      if (!inside) {
        ASSERT_TRUE(same) << x << "," << y;
      }
      if (!same) {
        edge[0] = edge[0] || x == d.left;
        edge[1] = edge[1] || x == d.right - 1;
        edge[2] = edge[2] || y == d.top;
        edge[3] = edge[3] || y == d.bottom - 1;
      }
    }
  EXPECT_TRUE(edge[0] && edge[1] && edge[2] && edge[3]);
  // Pictures of different sizes: all of the new one.
  render::Picture small;
  EXPECT_EQ(changed_part(small, after), (render::Rect{0, 0, after.width, after.height}));
}

TEST(PageScreen, OnlyWhatShowsBlinks) {
  TextAdapter video;
  video.set_cursor_shape(0x2000);  // hidden
  video.set_blinking(true);
  const render::Phase off{false, false};
  // Nothing blinks and no cursor: no phase shows, nothing changes by itself.
  EXPECT_EQ(visible_phase(video, off), (render::Phase{true, true}));
  EXPECT_EQ(next_visible_change_us(video, 0), 0u);
  // A blinking cell: the text phase shows, and turns over within 16 frames of 70 a second.
  video.put(0, 'B', 0x9F);
  EXPECT_EQ(visible_phase(video, off), (render::Phase{false, true}));
  const std::uint64_t change = next_visible_change_us(video, 0);
  EXPECT_GT(change, 0u);
  EXPECT_LE(change, 16u * 1'000'000u / 70u + 1u);
  EXPECT_NE(visible_phase(video, render::phase_at(change)), visible_phase(video, render::phase_at(0)));
  // With blinking off the same cell has a bright background and does not blink.
  video.set_blinking(false);
  EXPECT_EQ(next_visible_change_us(video, 0), 0u);
  // The cursor shows where it is visible and on the screen.
  video.set_cursor_shape(0x0607);
  video.set_cursor(3, 4);
  EXPECT_EQ(visible_phase(video, off), (render::Phase{true, false}));
  EXPECT_GT(next_visible_change_us(video, 0), 0u);
}

TEST(PageScreen, RowsAreTheGlyphsInUtf8) {
  TextAdapter video;
  video.set_mode(40);
  video.put(0, 0x81, 7);   // ü
  video.put(1, 0x01, 7);   // ☺
  video.put(2, 0x00, 7);   // blank
  video.put(40, 0xCD, 7);  // ═
  const std::vector<std::string> rows = screen_rows(video);
  ASSERT_EQ(static_cast<int>(rows.size()), video.rows());
  EXPECT_EQ(rows[0].substr(0, 6), "ü☺ ");
  EXPECT_EQ(rows[1].substr(0, 3), "═");
  EXPECT_EQ(rows[2], std::string(40, ' '));
}

}  // namespace
}  // namespace vz::browser
