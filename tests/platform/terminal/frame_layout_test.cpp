#include "platform/terminal/frame_layout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vz::term {
namespace {

TEST(WideCellGlyphs, LinesAndBlocksContinueIntoTheRightHalf) {
  struct Case {
    std::uint8_t ch;
    char32_t left;
    char32_t right;
  };
  const Case cases[] = {
      {0xC4, U'\u2500', U'\u2500'},
      {0xCD, U'\u2550', U'\u2550'},
      {0xC9, U'\u2554', U'\u2550'},
      {0xBB, U'\u2557', U' '},
      {0xDA, U'\u250C', U'\u2500'},
      {0xBF, U'\u2510', U' '},
      {0xC5, U'\u253C', U'\u2500'},
      {0xD5, U'\u2552', U'\u2550'},
      {0xD6, U'\u2553', U'\u2500'},
      {0xB3, U'\u2502', U' '},
      {0xDB, U'\u2588', U'\u2588'},
      {0xDC, U'\u2584', U'\u2584'},
      {0xDF, U'\u2580', U'\u2580'},
      {0xB1, U'\u2592', U'\u2592'},
      {0xDD, U'\u2588', U' '},
      {0xDE, U' ', U'\u2588'},
      {'A', U'A', U' '},
      {0, U' ', U' '},
  };
  for (const Case& c : cases) {
    const auto [left, right] = wide_cell_glyphs(c.ch);
    EXPECT_EQ(left, c.left) << int(c.ch);
    EXPECT_EQ(right, c.right) << int(c.ch);
  }
}

// The PC screen centred in the border, and cut with the notice in a terminal too small.
TEST(FrameLayout, CentredInTheBorderOrCutWithTheNotice) {
  TextAdapter video;
  video.put(0, 'A', 0x1E);
  FrameLayout layout(TerminalTraits{ColourDepth::direct});
  layout.lay_out(video, 40, 100);
  EXPECT_EQ(layout.geometry().row_offset, 7);
  EXPECT_EQ(layout.geometry().column_offset, 10);
  EXPECT_EQ(layout.pc_row_of(7), 0);
  EXPECT_EQ(layout.pc_row_of(6), -1);
  EXPECT_EQ(layout.at(7, 10).glyph, U'A');
  EXPECT_EQ(layout.at(7, 9), layout.at(0, 0)) << "border beside the screen as above it";
  EXPECT_NE(layout.at(7, 10).bg, layout.at(0, 0).bg) << "blue inside, black border";

  layout.lay_out(video, 24, 80);
  EXPECT_TRUE(layout.geometry().notice);
  EXPECT_EQ(layout.geometry().shown_rows, 23);
  std::string notice;
  for (int c = 0; c < 20; ++c) notice += static_cast<char>(layout.at(23, c).glyph);
  EXPECT_EQ(notice, " The screen needs 80");
}

// The long notice where it fits exactly (51 columns), the short one a column narrower.
TEST(FrameLayout, TheSizeNoticeLongWhereItFitsExactly) {
  TextAdapter video;
  FrameLayout layout(TerminalTraits{ColourDepth::direct});
  for (const auto& [columns, text] :
       {std::pair{51, " The screen needs 80 x 25, the terminal has 51 x 24"}, std::pair{50, "80x25>50x24"}}) {
    layout.lay_out(video, 24, columns);
    std::string notice;
    for (int c = 0; c < columns; ++c) notice += static_cast<char>(layout.at(23, c).glyph);
    notice.erase(notice.find_last_not_of(' ') + 1);
    EXPECT_EQ(notice, text) << columns << " columns";
  }
}

// In a terminal narrower than the screen, the cursor shows in the last column there is and not
// past it.
TEST(FrameLayout, TheCursorOnlyWhereTheCutTerminalHasItsCell) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorStandard);
  FrameLayout layout(TerminalTraits{ColourDepth::direct});
  video.set_cursor(2, 59);
  layout.lay_out(video, 25, 60);
  EXPECT_EQ(layout.cursor_position(video), (std::pair{2, 59}));
  video.set_cursor(2, 60);
  layout.lay_out(video, 25, 60);
  EXPECT_EQ(layout.cursor_position(video), std::nullopt);
}

// One colour: reverse video where the background is lighter than the foreground in the palette in
// effect (equal is not reversed), bold for a bright foreground, blinking kept, and a glyph in its
// own background's colour shown as the blank it is on the PC.
TEST(FrameLayout, OneColourByTheLuminanceOfThePaletteInEffect) {
  struct Case {
    std::uint8_t attr;
    bool reversed;
    bool bold;
    bool blink;
    bool glyph_shown;
  };
  const Case cases[] = {
      {0x17, false, false, false, true},   // light grey on blue
      {0x70, true, false, false, true},    // black on light grey: the bars
      {0x4F, false, true, false, true},    // white on red
      {0x1E, false, true, false, true},    // yellow on blue
      {0xE1, true, false, true, true},     // blue on yellow (brown with blinking), blinking
      {0x11, false, false, false, false},  // blue on blue
      {0x87, false, false, true, true},    // light grey on black, blinking
  };
  TextAdapter video;
  for (int i = 0; i < 7; ++i) video.put(i, 'x', cases[i].attr);
  FrameLayout layout(TerminalTraits{ColourDepth::direct, true, false, true});
  layout.lay_out(video, 25, 80);
  for (int i = 0; i < 7; ++i) {
    const Case& c = cases[i];
    const TermCell& cell = layout.at(0, i);
    EXPECT_EQ(cell.bg == kOneColourReversed, c.reversed) << std::hex << int(c.attr);
    EXPECT_EQ(cell.glyph == U'x', c.glyph_shown) << std::hex << int(c.attr);
    if (!c.glyph_shown) continue;
    EXPECT_EQ(cell.fg == kOneColourBold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(cell.blink, c.blink) << std::hex << int(c.attr);
  }
  EXPECT_EQ(layout.at(24, 79).bg, kOneColourFlag) << "a blank in blue on grey text is plain";
  EXPECT_EQ(layout.at(0, 0).fg & ~kOneColourBold, 0u) << "no colour in any code";

  // A palette that makes blue lighter than light grey reverses the text on blue; the all-black
  // palette of a fade's start shows nothing at all, and nothing changes before the cut.
  video.set_palette(1, 63, 63, 63);
  EXPECT_TRUE(layout.lay_out(video, 25, 80));
  EXPECT_EQ(layout.at(0, 0).bg, kOneColourReversed);
  for (int e = 0; e < TextAdapter::kPaletteEntries; ++e) video.set_palette(e, 0, 0, 0);
  layout.lay_out(video, 25, 80);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(layout.at(0, i), (TermCell{U' ', 0, kOneColourFlag, false})) << i;
  video.set_palette(63, 1, 1, 1);  // white, one step up: a change that shows nothing else
  EXPECT_TRUE(layout.lay_out(video, 25, 80));
  video.set_palette(63, 2, 2, 2);
  EXPECT_FALSE(layout.lay_out(video, 25, 80)) << "the same picture: no row to compare";
}

// Every cell and the border in the codes of the palette in effect, frame after frame, however the
// palette, the border and blinking change between frames (a fade, a value that comes back, a
// console background that may be bright only while nothing blinks).
TEST(FrameLayout, TheColoursFollowEveryPaletteChange) {
  for (const ColourDepth depth : {ColourDepth::direct, ColourDepth::indexed, ColourDepth::pc16, ColourDepth::ansi16}) {
    TextAdapter video;
    for (int a = 0; a < 128; ++a) video.put(a, 'x', static_cast<std::uint8_t>(a));
    FrameLayout layout(TerminalTraits{depth, true});
    std::uint32_t seed = 7;
    auto next = [&seed](unsigned below) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<std::uint8_t>((seed >> 16) % below);
    };
    for (int frame = 0; frame < 300; ++frame) {
      if (frame % 50 == 49) {
        video.set_mode(80);  // the standard palette back
        for (int a = 0; a < 128; ++a) video.put(a, 'x', static_cast<std::uint8_t>(a));
      }
      for (int k = next(4); k >= 0; --k) {
        // Half the changes give an entry one of a few values, so that values come back.
        const int entry = TextAdapter::standard_colour_entry(next(16));
        const bool few = next(2) == 0;
        video.set_palette(entry, few ? next(2) * 63 : next(64), few ? 21 : next(64), few ? 42 : next(64));
      }
      if (next(8) == 0) video.set_blinking(!video.blinking());
      if (next(8) == 0) video.set_border_entry(next(64));
      layout.lay_out(video, 30, 100);
      const bool blinking = video.blinking();
      for (int a = 0; a < 128; ++a) {
        const TermCell cell = layout.at(2 + a / 80, 10 + a % 80);
        const auto attr = static_cast<std::uint8_t>(a);
        ASSERT_EQ(cell.fg, colour_code(video.colour_rgb(attr & 15), depth)) << "frame " << frame << " attr " << a;
        ASSERT_EQ(cell.bg, colour_code(video.colour_rgb(background_colour(attr, blinking)), depth, true, blinking))
            << "frame " << frame << " attr " << a;
      }
      ASSERT_EQ(layout.at(0, 0).bg, colour_code(video.palette(video.border_entry()), depth, true, blinking))
          << "frame " << frame;
    }
  }
}

// The notice in one colour is reverse video too.
TEST(FrameLayout, TheNoticeInOneColourIsReversed) {
  TextAdapter video;
  FrameLayout layout(TerminalTraits{ColourDepth::indexed, true, false, true});
  layout.lay_out(video, 10, 40);
  EXPECT_EQ(layout.at(9, 1).bg, kOneColourReversed);
  EXPECT_EQ(layout.at(9, 0).glyph, U'8') << "the short notice, 80x25>40x10";
}

}  // namespace
}  // namespace vz::term
