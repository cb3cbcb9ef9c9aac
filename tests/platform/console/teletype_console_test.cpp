#include "platform/console/teletype_console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.hpp"

namespace vz {
namespace {

using testing::row_attrs;
using testing::row_text;

std::string blank_row(int columns) {
  return std::string(static_cast<std::size_t>(columns), ' ');
}

struct Teletype : ::testing::Test {
  TextAdapter video;
  TeletypeConsole tty{video};
};

TEST_F(Teletype, ClearFillsTheScreenInTheColoursAndHomesTheCursor) {
  video.set_cursor(5, 7);
  tty.set_colours(0x1E, 0x21);  // only the low four bits of each count
  tty.clear();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(row_text(video, row), blank_row(80));
    EXPECT_EQ(row_attrs(video, row), "1Ex80");
  }
  EXPECT_EQ(video.cursor_row(), 0);
  EXPECT_EQ(video.cursor_column(), 0);
}

// A line of exactly one row takes one row; longer lines go on at the next row's first column;
// every byte is written as it is, control bytes too.
TEST_F(Teletype, LinesWrapAtTheLastColumn) {
  struct Case {
    int columns;
    std::size_t length;
    int rows_taken;
  };
  for (const Case& c : {Case{80, 0, 1}, Case{80, 79, 1}, Case{80, 80, 1}, Case{80, 81, 2}, Case{80, 160, 2},
                        Case{80, 161, 3}, Case{40, 40, 1}, Case{40, 41, 2}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.length) + " bytes");
    video.set_mode(c.columns);
    tty.set_colours(7, 0);
    tty.clear();
    std::string text;
    for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>(i % 2 == 0 ? 'a' + i % 26 : 7 + i % 3);
    tty.print_line(text, ConsoleStream::output);
    EXPECT_EQ(video.cursor_row(), c.rows_taken);
    EXPECT_EQ(video.cursor_column(), 0);
    for (std::size_t i = 0; i < c.length; ++i)
      ASSERT_EQ(video.cell(static_cast<int>(i)).ch, static_cast<std::uint8_t>(text[i])) << i;
    EXPECT_EQ(video.cell(static_cast<int>(c.length)).ch, ' ');
  }
}

// Past the last row the whole screen scrolls up by one, and the new row is blank in the console
// colours; the scroll is recorded for the display.
TEST_F(Teletype, TheLastRowScrollsTheWholeScreen) {
  tty.set_colours(7, 1);
  tty.clear();
  video.take_scrolls();
  for (int n = 0; n < 27; ++n) tty.print_line("line " + std::to_string(n), ConsoleStream::output);
  EXPECT_EQ(row_text(video, 0).substr(0, 7), "line 3 ");
  EXPECT_EQ(row_text(video, 23).substr(0, 8), "line 26 ");
  EXPECT_EQ(row_text(video, 24), blank_row(80));
  EXPECT_EQ(row_attrs(video, 24), "17x80");
  EXPECT_EQ(video.cursor_row(), 24);
  const auto scrolls = video.take_scrolls();
  ASSERT_EQ(scrolls.size(), 3U);
  EXPECT_EQ(scrolls[0].top, 0);
  EXPECT_EQ(scrolls[0].bottom, 24);
  EXPECT_EQ(scrolls[0].right, 79);
  EXPECT_TRUE(scrolls[0].up);
  EXPECT_EQ(scrolls[0].blank_attr, 0x17);
  // A line that fills the last row exactly scrolls once, for its line end.
  tty.print_line(std::string(80, 'x'), ConsoleStream::output);
  EXPECT_EQ(row_text(video, 23), std::string(80, 'x'));
  EXPECT_EQ(video.take_scrolls().size(), 1U);
}

}  // namespace
}  // namespace vz
