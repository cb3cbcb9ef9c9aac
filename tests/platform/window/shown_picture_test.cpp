// The window's picture kept up to date by drawing only what changed: after any run of changes it
// equals the picture drawn whole, and what it reports as changed is the changed cells' rows.
#include "platform/window/shown_picture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vz::window {
namespace {

constexpr std::uint64_t kNow = 0;              // text and cursor in their on phase
constexpr std::uint64_t kCursorOff = 120'000;  // the cursor's off phase, text still on
constexpr std::uint64_t kTextOff = 240'000;    // blinking text's off phase, the cursor on

TEST(ShownPicture, EqualsTheWholePictureAfterEachChange) {
  TextAdapter video;
  video.set_mode(80);
  for (int i = 0; i < video.cell_count(); ++i)
    video.put(i, static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(0x10 + i % 15));
  ShownPicture shown;
  struct Step {
    const char* name;
    std::function<void()> change;
    std::uint64_t at = kNow;
  };
  const std::vector<Step> steps = {
      {"first picture", [] {}},
      {"one cell", [&] { video.put(5 * 80 + 7, 'x', 0x4E); }},
      {"scroll up", [&] { video.scroll(1, 0, 23, 79, true, 0x17); }},
      {"scroll down, part of the width", [&] { video.scroll(2, 10, 20, 60, false, 0x20); }},
      {"two scrolls and a cell",
       [&] {
         video.scroll(1, 0, 23, 79, true, 0x17);
         video.scroll(1, 0, 23, 79, true, 0x17);
         video.put(0, 'Q', 0x1F);
       }},
      {"cursor moved", [&] { video.set_cursor(10, 40); }},
      {"cursor in its off phase", [] {}, kCursorOff},
      {"cursor on again", [] {}},
      {"cursor hidden", [&] { video.set_cursor_shape(TextAdapter::kCursorHidden); }},
      {"palette entry", [&] { video.set_palette(1, 10, 20, 30); }},
      {"blinking cells",
       [&] {
         video.put(7 * 80 + 3, 'B', 0x9E);
         video.put(8 * 80 + 70, 'b', 0xC1);
       }},
      {"blinking text in its off phase", [] {}, kTextOff},
      {"and on again", [] {}},
      {"border", [&] { video.set_border_entry(4); }},
      {"blinking off", [&] { video.set_blinking(false); }},
      {"40 columns",
       [&] {
         video.set_mode(40);
         video.put(3, 'W', 0x2F);
       }},
  };
  for (const Step& step : steps) {
    step.change();
    shown.update(video, step.at);
    EXPECT_TRUE(shown.picture() == render::render(video, render::phase_at(step.at))) << step.name;
  }
}

TEST(ShownPicture, ReportsOnlyTheChangedCellsRows) {
  TextAdapter video;
  video.set_mode(80);
  ShownPicture shown;
  EXPECT_TRUE(shown.update(video, kNow).whole);

  // The same cells written again (a key that changes nothing): nothing to show.
  for (int i = 0; i < video.cell_count(); ++i) video.put(i, video.cell(i).ch, video.cell(i).attr);
  EXPECT_TRUE(shown.stale(video, kNow));
  EXPECT_FALSE(shown.update(video, kNow).any());
  EXPECT_FALSE(shown.stale(video, kNow));

  // Cells 10 and 12 of row 3, and cell 0 of row 4: one part each (their spans differ).
  video.put(3 * 80 + 10, 'a', 0x07);
  video.put(3 * 80 + 12, 'b', 0x07);
  video.put(4 * 80, 'c', 0x07);
  Change change = shown.update(video, kNow);
  EXPECT_FALSE(change.whole);
  EXPECT_EQ(change.parts, (std::vector<Rect>{{90, 48, 117, 64}, {0, 64, 9, 80}}));

  // A scroll of rows 1 to 23: one part, the rectangle's rows, at its width.
  video.scroll(1, 0, 23, 79, true, 0x07);
  change = shown.update(video, kNow);
  EXPECT_EQ(change.parts, (std::vector<Rect>{{0, 16, 720, 384}}));

  // A palette entry no cell shows changes nothing on the screen.
  video.set_palette(40, 1, 2, 3);
  EXPECT_FALSE(shown.update(video, kNow).any());
}

}  // namespace
}  // namespace vz::window
