#include "platform/terminal/frame_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/cp437.hpp"

namespace vz::term {
namespace {

// The output with every CSI sequence (ESC [ parameters final) and the two-byte ESC D / ESC M
// taken out: what is left is what the terminal prints.
std::string printed_part(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
    } else if (out[i] == '\x1b' && i + 1 < out.size() && (out[i + 1] == 'D' || out[i + 1] == 'M')) {
      ++i;
    } else if (out[i] != '\r' && out[i] != '\n') {
      text += out[i];
    }
  }
  return text;
}

TEST(FrameWriter, NoByteOfTheScreenReachesTheTerminalAsAControl) {
  TextAdapter video;
  for (int b = 0; b < 256; ++b) video.put(b, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b));
  for (int columns : {80, 40}) {
    if (columns == 40) {
      video.set_mode(40);
      for (int b = 0; b < 256; ++b) video.put(b, static_cast<std::uint8_t>(b), 0x1F);
    }
    FrameWriter writer(TerminalTraits{});
    const std::string text = printed_part(writer.frame(video, {}, 25, 80));
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << int(c);
    const auto back = cp437::from_utf8(text);
    ASSERT_TRUE(back.has_value()) << "not UTF-8 of code page 437 glyphs";
  }
}

TEST(FrameWriter, AnUnchangedScreenWritesNothing) {
  TextAdapter video;
  video.put(5, 'x', 0x1E);
  FrameWriter writer(TerminalTraits{true, true});
  EXPECT_FALSE(writer.frame(video, {}, 25, 80).empty());
  EXPECT_TRUE(writer.frame(video, {}, 25, 80).empty());
}

TEST(FrameWriter, OneChangedCellWritesOneGlyph) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  FrameWriter writer(TerminalTraits{true, true});
  writer.frame(video, {}, 25, 80);
  video.put(3 * 80 + 10, 'Q', 7);
  const std::string out = writer.frame(video, {}, 25, 80);
  EXPECT_EQ(printed_part(out), "Q");
  EXPECT_LT(out.size(), 64u) << out;
}

TEST(FrameWriter, ASizeChangeRedrawsEverything) {
  TextAdapter video;
  video.put(0, 'A', 7);
  FrameWriter writer(TerminalTraits{});
  writer.frame(video, {}, 25, 80);
  EXPECT_EQ(printed_part(writer.frame(video, {}, 30, 100)), "A");
  writer.invalidate();
  EXPECT_EQ(printed_part(writer.frame(video, {}, 30, 100)), "A");
}

TEST(FrameWriter, FarewellLeavesTrimmedPlainTextAndTheCursorBelow) {
  TextAdapter video;
  const std::string first = "End text";
  for (std::size_t i = 0; i < first.size(); ++i)
    video.put(static_cast<int>(i), static_cast<std::uint8_t>(first[i]), 0x1F);
  video.put(80 + 2, 0xC4, 7);
  video.set_cursor(2, 0);
  FrameWriter writer(TerminalTraits{true, true});
  const std::string out = writer.farewell(video, 25, 80);
  EXPECT_EQ(printed_part(out), "End text  \u2500");
  EXPECT_NE(out.find("End text\r\n  \u2500\x1b[3H"), std::string::npos) << out;
  EXPECT_EQ(out.find("38;"), std::string::npos) << "no colours in the farewell";
}

TEST(FrameWriter, APaletteChangeRewritesOnlyTheCellsOfThatColour) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  for (int i = 0; i < 80; ++i) video.put(i, 'a', 0x1E);  // yellow on blue
  video.put(80, 'b', 0x02);                              // green on black
  FrameWriter writer(TerminalTraits{true, true});
  writer.frame(video, {}, 25, 80);

  video.set_palette(5, 10, 20, 30);  // magenta: nothing uses it
  EXPECT_TRUE(writer.frame(video, {}, 25, 80).empty());
  video.set_palette(2, 0, 63, 0);  // green: one cell
  EXPECT_EQ(printed_part(writer.frame(video, {}, 25, 80)), "b");
  video.set_palette(62, 63, 63, 0);  // yellow, through colour 14: the first row
  EXPECT_EQ(printed_part(writer.frame(video, {}, 25, 80)), std::string(80, 'a'));
}

TEST(FrameWriter, CursorShapeOnlyWhereTheTerminalKnowsIt) {
  struct Case {
    std::uint16_t shape;
    bool shapes;
    const char* wanted;  // the cursor sequences of the frame, and "set" when it set a style
  };
  const Case cases[] = {
      {TextAdapter::kCursorStandard, true, "\x1b[4 q|\x1b[?25h|set"},
      {0x0007, true, "\x1b[2 q|\x1b[?25h|set"},
      {TextAdapter::kCursorStandard, false, "\x1b[?25h|"},
      {TextAdapter::kCursorHidden, true, "|"},
  };
  for (const Case& c : cases) {
    TextAdapter video;
    video.set_cursor(3, 4);
    video.set_cursor_shape(c.shape);
    FrameWriter writer(TerminalTraits{false, c.shapes});
    const std::string frame = writer.frame(video, {}, 25, 80);
    const std::string farewell = writer.farewell(video, 25, 80);
    std::string seen;
    for (const char* s : {"\x1b[4 q", "\x1b[2 q", "\x1b[?25h"})
      if (frame.find(s) != std::string::npos) seen += std::string(s) + "|";
    if (seen.empty()) seen = "|";
    // The farewell leaves the style alone: the session gives back the terminal's own.
    EXPECT_EQ(farewell.find(" q"), std::string::npos);
    if (writer.cursor_style_sent()) seen += "set";
    EXPECT_EQ(seen, c.wanted) << "shape " << c.shape;
    if (c.shape != TextAdapter::kCursorHidden) {
      EXPECT_NE(frame.find("\x1b[4;5H"), std::string::npos);
    }
    EXPECT_NE(farewell.find("\x1b[?25h"), std::string::npos) << "the cursor is shown at the end";
  }
}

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

TEST(TerminalColour, SixBitLevelsScaleRoundedOverTheWholeRange) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(scale_6_to_8(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
}

TEST(TerminalColour, NearestOfThe256ColoursIsExactOnTheSetAndNeverASystemColour) {
  for (int i = 16; i < 256; ++i) EXPECT_EQ(nearest_xterm256(xterm256_rgb(static_cast<std::uint8_t>(i))), i) << i;
  EXPECT_EQ(nearest_xterm256({170, 0, 0}), 124);   // the PC's red: cube level 175
  EXPECT_EQ(nearest_xterm256({85, 85, 255}), 63);  // light blue: 95, 95, 255
  EXPECT_EQ(nearest_xterm256({0, 0, 0}), 16);
  EXPECT_EQ(nearest_xterm256({128, 128, 128}), 244);
}

TEST(TerminalColour, CodesNameDirectOrIndexedColour) {
  const Rgb grey{42, 42, 42};
  std::string direct;
  append_sgr_colour(direct, false, colour_code(grey, true));
  EXPECT_EQ(direct, "38;2;170;170;170");
  std::string indexed;
  append_sgr_colour(indexed, true, colour_code(grey, false));
  EXPECT_EQ(indexed, "48;5;" + std::to_string(nearest_xterm256({170, 170, 170})));
}

}  // namespace
}  // namespace vz::term
