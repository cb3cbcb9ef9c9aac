#include "platform/terminal/frame_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.hpp"

namespace vz::term {
namespace {

// The output with every CSI sequence (ESC [ parameters final) and the two-byte ESC D / ESC M
// taken out: what is left is what the terminal prints.
std::string printed_part(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      // The bracket must be stepped over first, because it lies in the range of final bytes
      // itself. For ESC [ 4 ; 5 H the scan starts at index 2 and stops at 5, on the H, which the
      // loop's own increment then passes.
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
    } else if (out[i] == '\x1b' && i + 1 < out.size() && (out[i + 1] == 'D' || out[i + 1] == 'M')) {
      ++i;
    } else if (out[i] != '\r' && out[i] != '\n') {
      // An ESC that starts neither form lands here and stays in the text, so a stray one fails the
      // control check of the first test.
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
    // A new writer for each mode makes each frame a first frame, in which no cell can be left out
    // as already shown.
    FrameWriter writer(TerminalTraits{});
    const std::string text = printed_part(writer.frame(video, {}, 25, 80));
    // The loop variable is unsigned because the bytes of a multi-byte UTF-8 glyph lie above 0x7F
    // and would be negative in a signed char.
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
  // Cell numbers run row by row from zero, so this is row 3, column 10, cell 250.
  video.put(3 * 80 + 10, 'Q', 7);
  const std::string out = writer.frame(video, {}, 25, 80);
  EXPECT_EQ(printed_part(out), "Q");
  // printed_part hides superfluous colour and movement sequences; the limit on the raw length
  // catches them.
  EXPECT_LT(out.size(), 64u) << out;
}

TEST(FrameWriter, ASizeChangeRedrawsEverything) {
  TextAdapter video;
  video.put(0, 'A', 7);
  FrameWriter writer(TerminalTraits{});
  writer.frame(video, {}, 25, 80);
  // Cell 0 has not changed, so the A comes back only because the size has. The exact match also
  // requires that blank cells are not printed as spaces.
  EXPECT_EQ(printed_part(writer.frame(video, {}, 30, 100)), "A");
  // Size and contents now stay the same, and without this call the next frame would be empty.
  writer.invalidate();
  EXPECT_EQ(printed_part(writer.frame(video, {}, 30, 100)), "A");
}

// A frame that a terminal reads whole needs no synchronized update; a big one is framed by it.
TEST(FrameWriter, SynchronizedUpdateOnlyAroundBigFrames) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
  // Neighbouring cells always differ in attribute (1 to 7, in turn), which forces many colour
  // changes and makes the frame large.
  for (int i = 0; i < video.cell_count(); ++i)
    video.put(i, static_cast<std::uint8_t>('a' + i % 26), static_cast<std::uint8_t>(i % 7 + 1));
  const std::string full = writer.frame(video, {}, 25, 80);
  ASSERT_GT(full.size(), FrameWriter::kTearBytes);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // closing sequence is 8 bytes long, hence the substr below.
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
  // The limit grows with kMaxRows and not with the 65535 rows claimed.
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
  // Attribute colour 14 reaches the palette through entry 62, not entry 14. The b is missing from
  // this frame because its new green was already sent in the one before.
  video.set_palette(62, 63, 63, 0);  // yellow, through colour 14: the first row
  EXPECT_EQ(printed_part(writer.frame(video, {}, 25, 80)), std::string(80, 'a'));
}

// A long fade brings far more colour codes than the writer keeps at once: those no cell shows any
// more are forgotten, and the cells of the colours that stay still compare as drawn.
TEST(FrameWriter, AFadeRewritesTheCellsOfTheChangedColoursToTheEnd) {
  TextAdapter video;
  video.set_cursor_shape(TextAdapter::kCursorHidden);
  for (int i = 0; i < 80; ++i) video.put(i, 'a', 0x1E);  // yellow on blue
  video.put(80, 'b', 0x6D);                              // light magenta on brown
  video.put(81, 'c', 0x0C);                              // light red on black: never changed
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
  writer.frame(video, {}, 25, 80);
  for (int step = 1; step < 600; ++step) {
    // Yellow (palette entry 62) a new value at every step, light magenta (61) at every third.
    video.set_palette(62, static_cast<std::uint8_t>(step % 64), static_cast<std::uint8_t>(step / 64), 5);
    std::string expected(80, 'a');
    if (step % 3 == 0) {
      video.set_palette(61, static_cast<std::uint8_t>(step / 64), 40, static_cast<std::uint8_t>(step % 64));
      expected += 'b';
    }
    ASSERT_EQ(printed_part(writer.frame(video, {}, 25, 80)), expected) << "step " << step;
  }
}

// Every SGR of a frame with 24-bit or 256 colours holds colours alone or no colour: mlterm reads
// "38;2;..." or "48;5;..." only where no other parameter comes before it in the SGR, and ignores a
// parameter after them.
TEST(FrameWriter, ColoursComeFirstInEverySgr) {
  for (const ColourDepth depth : {ColourDepth::direct, ColourDepth::indexed}) {
    TextAdapter video;
    for (int i = 0; i < video.cell_count(); ++i)
      video.put(i, static_cast<std::uint8_t>(i % 5 == 0 ? ' ' : 'a' + i % 26), static_cast<std::uint8_t>(i * 7 % 256));
    FrameWriter writer(TerminalTraits{depth, true});
    std::string out = writer.frame(video, {}, 25, 80);
    video.set_blinking(false);
    out += writer.frame(video, {}, 25, 80);
    int sgrs = 0;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
      std::size_t end = at + 2;
      while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
      if (end == out.size() || out[end] != 'm') continue;
      ++sgrs;
      std::vector<std::string> words{""};
      for (std::size_t k = at + 2; k < end; ++k) {
        if (out[k] == ';')
          words.emplace_back();
        else
          words.back() += out[k];
      }
      // The colours in a row, "38;2;r;g;b" or "48;5;n" each, and nothing after them; or only other
      // parameters.
      std::size_t k = 0;
      while (k + 1 < words.size() && (words[k] == "38" || words[k] == "48")) k += words[k + 1] == "2" ? 5 : 3;
      if (k > 0) {
        EXPECT_EQ(k, words.size()) << out.substr(at + 1, end - at);
      }
      for (; k < words.size(); ++k) EXPECT_TRUE(words[k] != "38" && words[k] != "48") << out.substr(at + 1, end - at);
    }
    EXPECT_GT(sgrs, 100);
  }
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
  // No frame has been written by this writer, so there is no state to undo.
  EXPECT_EQ(FrameWriter(TerminalTraits{}).reset(), "") << "nothing to reset before a frame";
  for (const Case& c : cases) {
    TextAdapter video;
    video.set_cursor(3, 4);
    video.set_cursor_shape(c.shape);
    FrameWriter writer(TerminalTraits{ColourDepth::indexed, c.shapes});
    const std::string frame = writer.frame(video, {}, 25, 80);
    const std::string farewell = writer.reset();
    std::string seen;
    // The order of this list, not the order in the frame, decides the order in the text that is
    // compared.
    for (const char* s : {"\x1b[4 q", "\x1b[2 q", "\x1b[?25h"})
      if (frame.find(s) != std::string::npos) seen += std::string(s) + "|";
    if (seen.empty()) seen = "|";
    // The farewell leaves the style alone: the session gives back the terminal's own.
    EXPECT_EQ(farewell.find(" q"), std::string::npos);
    // This is asked after reset, so the writer must still remember then that it sent a style.
    if (writer.cursor_style_sent()) seen += "set";
    EXPECT_EQ(seen, c.wanted) << "shape " << c.shape;
    if (c.shape != TextAdapter::kCursorHidden) {
      // The adapter counts from zero and the terminal from one: row 3, column 4 becomes 4;5.
      EXPECT_NE(frame.find("\x1b[4;5H"), std::string::npos);
    }
    // This holds for the hidden cursor too, whose frame never contains the show sequence.
    EXPECT_NE(farewell.find("\x1b[?25h"), std::string::npos) << "the cursor is shown at the end";
    EXPECT_NE(farewell.find("\x1b[0m"), std::string::npos) << "default colours at the end";
  }
}

}  // namespace
}  // namespace vz::term
