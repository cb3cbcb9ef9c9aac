// The frame writer's output replayed in a terminal emulator must show exactly the adapter.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "vterm_screen.hpp"

namespace vz::testing {
namespace {

using term::FrameWriter;
using term::TerminalTraits;

// The colour a terminal cell must have: the palette value in direct colour, else the index of the
// nearest 256-colour (libvterm's own cube differs from xterm's, so indices are compared).
ScreenColour shown_colour(Rgb palette_value, bool direct) {
  const term::Rgb24 c = term::to_rgb24(palette_value);
  ScreenColour out{c.r, c.g, c.b, false, -1};
  if (!direct) out.index = term::nearest_xterm256(c);
  return out;
}

bool same(const ScreenColour& got, const ScreenColour& wanted) {
  return wanted.index >= 0 ? got.index == wanted.index : got == wanted && got.index < 0;
}

// Compares every terminal cell with what the adapter says it must show; returns the first
// difference found, or "".
std::string difference(const TextAdapter& video, const VtScreen& screen, bool direct) {
  const int scale = video.columns() == 40 ? 2 : 1;
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.columns(); ++c) {
      char32_t glyph = U' ';
      ScreenColour fg;
      ScreenColour bg = shown_colour(video.palette(video.border_entry()), direct);
      bool blink = false;
      if (r < video.rows() && c < video.columns() * scale) {
        const Cell cell = video.cell_at(r, c / scale);
        glyph = scale == 1
                    ? cp437::glyph(cell.ch)
                    : (c % 2 == 0 ? term::wide_cell_glyphs(cell.ch).first : term::wide_cell_glyphs(cell.ch).second);
        const int background = video.blinking() ? (cell.attr >> 4) & 7 : cell.attr >> 4;
        fg = shown_colour(video.colour_rgb(cell.attr & 15), direct);
        bg = shown_colour(video.colour_rgb(background), direct);
        blink = video.blinking() && (cell.attr & 0x80) != 0;
      }
      const ScreenCell got = screen.cell(r, c);
      const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
      if (got.glyph != glyph) return "glyph U+" + std::to_string(got.glyph) + " wanted U+" + std::to_string(glyph) + at;
      if (!same(got.bg, bg)) return "background" + at;
      if (glyph != U' ' && !same(got.fg, fg))
        return "foreground " + std::to_string(got.fg.r) + "," + std::to_string(got.fg.g) + "," +
               std::to_string(got.fg.b) + (got.fg.is_default ? " (default)" : "") + at;
      if (glyph != U' ' && got.blink != blink) return "blinking" + at;
    }
  }
  const int scale_column = video.cursor_column() * scale;
  const bool cursor = video.cursor_visible() && video.cursor_row() < std::min(video.rows(), screen.rows()) &&
                      scale_column < std::min(video.columns() * scale, screen.columns());
  if (screen.cursor_visible() != cursor) return "cursor visibility";
  if (cursor && (screen.cursor_row() != video.cursor_row() || screen.cursor_column() != scale_column))
    return "cursor position";
  return "";
}

TEST(FrameWriterInATerminal, EveryByteShowsItsGlyphInEveryColourPair) {
  for (bool direct : {true, false}) {
    TextAdapter video;
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    video.set_blinking(false);
    for (int i = 0; i < video.cell_count(); ++i)
      video.put(i, static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i / 7) % 256));
    VtScreen screen(25, 80);
    FrameWriter writer(TerminalTraits{direct, true});
    screen.feed(writer.frame(video, {}, 25, 80));
    EXPECT_EQ(difference(video, screen, direct), "");
    EXPECT_EQ(screen.unrecognised(), 0);
  }
}

// Windows below a title bar, above a help bar, or the whole screen: line steps either way move
// the rows in the terminal and never hand one to its scrollback.
TEST(FrameWriterInATerminal, LineStepsMoveTheWindowRowsWithoutScrollback) {
  struct Window {
    int top;
    int bottom;
  };
  for (const Window w : {Window{1, 23}, Window{0, 24}, Window{0, 23}, Window{1, 24}}) {
    TextAdapter video;
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    auto write_row = [&video](int row, const std::string& text, std::uint8_t attr) {
      for (int c = 0; c < 80; ++c)
        video.put(row * 80 + c, c < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c]) : ' ', attr);
    };
    for (int r = 0; r < 25; ++r) write_row(r, r < w.top || r > w.bottom ? " Bar" : "line " + std::to_string(r), 0x70);
    VtScreen screen(25, 80);
    FrameWriter writer(TerminalTraits{true, true});
    screen.feed(writer.frame(video, video.take_scrolls(), 25, 80));
    for (int step = 0; step < 30; ++step) {
      const bool up = step % 3 != 2;
      video.scroll(w.top, 0, w.bottom, 79, up, 0);
      write_row(up ? w.bottom : w.top, "line " + std::to_string(100 + step) + " of the document", 0x17);
      const std::string out = writer.frame(video, video.take_scrolls(), 25, 80);
      screen.feed(out);
      ASSERT_EQ(difference(video, screen, true), "") << "window " << w.top << "-" << w.bottom << " step " << step;
      // The moved rows are not drawn: at most the new row and, at the top of the screen, row 1.
      EXPECT_LT(out.size(), w.top == 0 && up ? 200u : 120u) << out;
    }
    EXPECT_EQ(screen.scrollback_lines(), 0) << "window " << w.top << "-" << w.bottom;
    EXPECT_EQ(screen.unrecognised(), 0);
  }
}

// Random work on the adapter, presented now and then, in terminals of changing size: the terminal
// must show the adapter after every frame.
TEST(FrameWriterInATerminal, TheTerminalFollowsTheAdapterThroughRandomWork) {
  for (bool direct : {true, false}) {
    for (unsigned seed : {1u, 2u, 3u}) {
      std::mt19937 rng(seed);
      auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
      TextAdapter video;
      int rows = 25;
      int columns = 80;
      VtScreen screen(rows, columns);
      FrameWriter writer(TerminalTraits{direct, true});
      for (int frame = 0; frame < 200; ++frame) {
        for (int op = pick(4) + 1; op > 0; --op) {
          const int what = pick(100);
          if (what < 40) {
            const int start = pick(video.cell_count());
            const auto attr = static_cast<std::uint8_t>(pick(256));
            for (int k = pick(30); k >= 0; --k) video.put(start + k, static_cast<std::uint8_t>(pick(256)), attr);
          } else if (what < 60) {
            const int top = pick(video.rows());
            const int bottom = top + pick(video.rows() - top);
            const bool full = pick(3) != 0;
            const int left = full ? 0 : pick(video.columns());
            const int right = full ? video.columns() - 1 : left + pick(video.columns() - left);
            video.scroll(top, left, bottom, right, pick(2) == 0, static_cast<std::uint8_t>(pick(256)));
          } else if (what < 70) {
            video.set_palette(pick(64), static_cast<std::uint8_t>(pick(64)), static_cast<std::uint8_t>(pick(64)),
                              static_cast<std::uint8_t>(pick(64)));
          } else if (what < 75) {
            video.set_blinking(pick(2) == 0);
          } else if (what < 80) {
            video.set_border_entry(pick(64));
          } else if (what < 90) {
            video.set_cursor(pick(video.rows() + 2), pick(video.columns() + 2));
            video.set_cursor_shape(pick(3) == 0 ? TextAdapter::kCursorHidden
                                   : pick(2)    ? TextAdapter::kCursorStandard
                                                : 0x0007);
          } else if (what < 93) {
            video.set_mode(pick(2) == 0 ? 40 : 80);
          } else if (what < 96) {
            const int height = pick(2) == 0 ? 8 : 14;
            video.load_font(height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height)));
          } else {
            rows = 10 + pick(50);
            columns = 20 + pick(100);
            screen.resize(rows, columns);
          }
        }
        screen.feed(writer.frame(video, video.take_scrolls(), rows, columns));
        ASSERT_EQ(difference(video, screen, direct), "") << "seed " << seed << " frame " << frame;
      }
      EXPECT_EQ(screen.unrecognised(), 0);
    }
  }
}

}  // namespace
}  // namespace vz::testing
