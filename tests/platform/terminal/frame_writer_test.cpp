#include "platform/terminal/frame_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pc/cp437.hpp"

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
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
  EXPECT_FALSE(writer.frame(video, {}, 25, 80).empty());
  EXPECT_TRUE(writer.frame(video, {}, 25, 80).empty());
}

TEST(FrameWriter, OneChangedCellWritesOneGlyph) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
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

TEST(FrameWriter, ConsoleTextIsTheScreensRowsDownToTheLastGlyphWithLineEnds) {
  TextAdapter video;
  const std::string first = "End text";
  for (std::size_t i = 0; i < first.size(); ++i)
    video.put(static_cast<int>(i), static_cast<std::uint8_t>(first[i]), 0x1F);
  video.put(2 * 80 + 2, 0xC4, 7);
  video.put(3 * 80 + 79, 0, 7);  // byte 0 shows blank
  EXPECT_EQ(console_text(video), "End text\r\n\r\n  \u2500\r\n");
  EXPECT_EQ(console_text(TextAdapter{}), "") << "a blank screen leaves nothing";
}

// A frame that a terminal reads whole needs no synchronized update; a big one is framed by it.
TEST(FrameWriter, SynchronizedUpdateOnlyAroundBigFrames) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
  for (int i = 0; i < video.cell_count(); ++i)
    video.put(i, static_cast<std::uint8_t>('a' + i % 26), static_cast<std::uint8_t>(i % 7 + 1));
  const std::string full = writer.frame(video, {}, 25, 80);
  ASSERT_GT(full.size(), FrameWriter::kTearBytes);
  EXPECT_EQ(full.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_EQ(full.substr(full.size() - 8), "\x1b[?2026l");
  video.put(100, 'Z', 0x1E);
  const std::string small = writer.frame(video, {}, 25, 80);
  EXPECT_EQ(small.find("2026"), std::string::npos) << small;
}

// However large the terminal says it is, a frame holds no more cells than a bounded grid.
TEST(FrameWriter, AHugeTerminalIsDrawnInABoundedPart) {
  TextAdapter video;
  video.put(0, 'A', 0x1E);
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
  const std::string out = writer.frame(video, {}, 65535, 65535);
  EXPECT_NE(printed_part(out).find('A'), std::string::npos);
  EXPECT_LT(out.size(), 64u * FrameWriter::kMaxRows * 4);
  EXPECT_EQ(out.find("\x1b[513;"), std::string::npos) << "nothing beyond the largest frame";
}

TEST(FrameWriter, APaletteChangeRewritesOnlyTheCellsOfThatColour) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  for (int i = 0; i < 80; ++i) video.put(i, 'a', 0x1E);  // yellow on blue
  video.put(80, 'b', 0x02);                              // green on black
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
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
  EXPECT_EQ(FrameWriter(TerminalTraits{}).reset(), "") << "nothing to reset before a frame";
  for (const Case& c : cases) {
    TextAdapter video;
    video.set_cursor(3, 4);
    video.set_cursor_shape(c.shape);
    FrameWriter writer(TerminalTraits{ColourDepth::indexed, c.shapes});
    const std::string frame = writer.frame(video, {}, 25, 80);
    const std::string farewell = writer.reset();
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
    EXPECT_NE(farewell.find("\x1b[0m"), std::string::npos) << "default colours at the end";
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
  EXPECT_EQ(nearest_xterm256({135, 135, 135}), 102) << "a grey may be a grey of the cube";
}

bool is_grey(std::uint8_t index) {
  const Rgb888 c = xterm256_rgb(index);
  return c.r == c.g && c.g == c.b;
}

// Every step of a fade (each of the 16 PC colours scaled from black to its full value) keeps its
// hue in 256 colours: a coloured entry is never shown as a grey other than black, and a blue one
// never gets more red or green than blue.
TEST(TerminalColour, FadesKeepTheirHueIn256Colours) {
  for (int c = 0; c < 16; ++c) {
    const Rgb666 full = TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c));
    if (full.r == full.g && full.g == full.b) continue;
    for (int step = 1; step <= 63; ++step) {
      auto part = [step](std::uint8_t v) { return static_cast<std::uint8_t>(v * step / 63); };
      const Rgb666 level{part(full.r), part(full.g), part(full.b)};
      const std::uint8_t index = nearest_xterm256(to_rgb888(level));
      EXPECT_TRUE(index == 16 || !is_grey(index)) << "colour " << c << " step " << step << " gives " << int(index);
      if (full.r == 0 && full.g == 0) {
        const Rgb888 got = xterm256_rgb(index);
        EXPECT_TRUE(got.r == 0 && got.g == 0) << "blue step " << step << " gives " << int(index);
      }
    }
  }
  EXPECT_EQ(xterm256_rgb(nearest_xterm256(to_rgb888(Rgb666{0, 0, 21}))), (Rgb888{0, 0, 95})) << "dark navy stays blue";
}

TEST(TerminalColour, NearestPcColourIsExactOnThePcColoursAndDarkWhereAsked) {
  for (int c = 0; c < 16; ++c) {
    const Rgb888 value = to_rgb888(TextAdapter::standard_palette_entry(TextAdapter::standard_colour_entry(c)));
    EXPECT_EQ(nearest_pc_colour(value, true), c);
    EXPECT_EQ(nearest_pc_colour(value, false), c < 8 ? c : nearest_pc_colour(value, false));
    EXPECT_LT(nearest_pc_colour(value, false), 8);
  }
}

TEST(TerminalColour, CodesNameDirectIndexedOrConsoleColour) {
  const Rgb666 grey{42, 42, 42};
  struct Case {
    ColourDepth depth;
    bool background;
    Rgb666 value;
    std::string sgr;
  };
  const Case cases[] = {
      {ColourDepth::direct, false, grey, "38;2;170;170;170"},
      {ColourDepth::indexed, true, grey, "48;5;" + std::to_string(nearest_xterm256({170, 170, 170}))},
      {ColourDepth::pc16, false, grey, "37;22"},
      {ColourDepth::pc16, false, Rgb666{63, 63, 21}, "33;1"},  // yellow: bold brown
      {ColourDepth::pc16, true, Rgb666{0, 0, 42}, "44;25"},    // blue: SGR 44
      {ColourDepth::pc16, true, Rgb666{63, 21, 21}, "41;5"},   // light red background: the blink bit
      {ColourDepth::ansi16, false, Rgb666{63, 63, 21}, "93"},
      {ColourDepth::ansi16, true, Rgb666{63, 21, 21}, "101"},
      {ColourDepth::ansi16, true, Rgb666{0, 0, 42}, "44"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_sgr_colour(out, c.background, colour_code(c.value, c.depth, c.background, false));
    EXPECT_EQ(out, c.sgr);
  }
}

}  // namespace
}  // namespace vz::term
