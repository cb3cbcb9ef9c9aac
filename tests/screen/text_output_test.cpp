/*
 * Checks the text routines by drawing on a TextAdapter and reading its cells back, as text with
 * row_text, as attribute runs with row_attrs, or singly. The drawing calls count rows and columns
 * from 1 and the reading calls from 0, so row 5 of a call is row 4 of a check. The expected
 * attribute byte is the foreground plus 16 times the background.
 */
#include "screen/text_output.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen/frames.hpp"
#include "support/golden.hpp"

namespace vz {
namespace {

using testing::row_attrs;
using testing::row_text;

// expected_column counts from 1, so the check subtracts 1 to get the position in the row's text.
struct CentringCase {
  int columns;
  int length;
  int expected_column;
};

TEST(Xprint, ColumnBelowOneCentresOnTheRowLength) {
  // The expected start is columns / 2 - length / 2 + 1 in whole numbers: 80 columns and 7 bytes
  // give 40 - 3 + 1 = 38.
  for (const auto& c : {CentringCase{80, 7, 38}, CentringCase{40, 7, 18}, CentringCase{80, 32, 25},
                        CentringCase{40, 32, 5}, CentringCase{80, 1, 41}}) {
    TextAdapter screen;
    screen.set_mode(c.columns);
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    XPRINT(screen, 15, 1, 3, 0, text);
    const std::string row = row_text(screen, 2);
    EXPECT_EQ(row.find('x'), static_cast<std::size_t>(c.expected_column - 1)) << c.columns << " cols, " << c.length;
  }
}

TEST(Xprint, WritesLinearlyAcrossRowsAndNeverOutsideTheScreen) {
  TextAdapter screen;
  screen.set_mode(40);
  // 42 bytes centred on 40 columns start in column 0: the last column of the row above.
  XPRINT(screen, 7, 0, 5, 0, "A" + std::string(40, '-') + "Z");
  // The text starts at cell 4 * 40 - 1 = 159, which is row 3, column 39; Z lies 41 cells on, at
  // 200, the start of row 5.
  EXPECT_EQ(screen.cell_at(3, 39).ch, 'A');
  EXPECT_EQ(screen.cell_at(4, 0).ch, '-');
  EXPECT_EQ(screen.cell_at(5, 0).ch, 'Z');
  // A text of exactly the row length fills its row and touches no other.
  TextAdapter full;
  XPRINT(full, 14, 4, 2, 1, std::string(80, '#'));
  EXPECT_EQ(row_text(full, 1), std::string(80, '#'));
  EXPECT_EQ(row_text(full, 2), std::string(80, ' '));
  // Writes beyond the last cell and before the first are dropped.
  XPRINT(full, 7, 0, 25, 75, "0123456789");
  XPRINT(full, 7, 0, 0, 1, "before");
  // The text began at cell 24 * 80 + 74 = 1994, so its sixth byte took the last cell, 1999.
  EXPECT_EQ(full.cell_at(24, 79).ch, '5');
  EXPECT_EQ(full.cell_count(), 2000);
}

TEST(Xprint, AttributeOutsideAByteWritesNothing) {
  TextAdapter screen;
  XPRINT(screen, 15, 15, 1, 1, "a");
  // 15 + 16 * 15 = 255 still fits a byte; the next two calls give 256 and -1, so the a stays.
  EXPECT_EQ(screen.cell(0).attr, 255);
  XPRINT(screen, 0, 16, 1, 1, "b");
  XPRINT(screen, -1, 0, 1, 1, "c");
  EXPECT_EQ(screen.cell(0).ch, 'a');
  EXPECT_EQ(screen.cell(0).attr, 255);
  // A foreground above 15 carries into the background nibble.
  XPRINT(screen, 20, 1, 1, 1, "d");
  EXPECT_EQ(screen.cell(0).attr, 36);
}

TEST(Xprint2, KeepsTheAttributesOfTheBar) {
  TextAdapter screen;
  XPRINT(screen, 0, 7, 1, 1, std::string(80, ' '));
  XPRINT2(screen, 1, 2, "Title");
  EXPECT_EQ(row_text(screen, 0, 0, 7), " Title ");
  EXPECT_EQ(row_attrs(screen, 0), "70x80");
  XPRINT2(screen, 1, 0, "");
  EXPECT_EQ(row_text(screen, 0, 0, 7), " Title ");
}

TEST(Box, DrawsFrameAndBlankInsideAndNothingElse) {
  TextAdapter screen;
  for (int i = 0; i < screen.cell_count(); ++i) screen.put(i, '.', 0x07);
  BOX(screen, 5, 10, 8, 20, 15, 1);
  EXPECT_EQ(row_text(screen, 4, 8, 13), ".┌─────────┐.");
  EXPECT_EQ(row_text(screen, 5, 8, 13), ".│         │.");
  EXPECT_EQ(row_text(screen, 6, 8, 13), ".│         │.");
  EXPECT_EQ(row_text(screen, 7, 8, 13), ".└─────────┘.");
  // Columns 10 to 20 are 11 cells, with 9 untouched cells before them and 60 after.
  EXPECT_EQ(row_attrs(screen, 4), "07x9 1Fx11 07x60");
  EXPECT_EQ(row_text(screen, 8, 8, 13), ".............");
}

TEST(Box, DegenerateFrames) {
  TextAdapter two_rows;
  BOX(two_rows, 3, 1, 4, 4, 7, 0);
  EXPECT_EQ(row_text(two_rows, 2, 0, 4), "┌──┐");
  EXPECT_EQ(row_text(two_rows, 3, 0, 4), "└──┘");

  TextAdapter one_row;
  // Where top and bottom share a row, the bottom edge is the one that remains.
  BOX(one_row, 3, 1, 3, 4, 7, 0);
  EXPECT_EQ(row_text(one_row, 2, 0, 4), "└──┘");

  TextAdapter narrow;
  BOX(narrow, 3, 1, 5, 2, 7, 0);
  EXPECT_EQ(row_text(narrow, 3, 0, 3), "││ ");
  BOX(narrow, 10, 5, 12, 5, 7, 0);  // right edge left of the left edge + 1: nothing
  EXPECT_EQ(row_text(narrow, 9), std::string(80, ' '));
}

TEST(Xcls, FillsEveryCellOfTheCurrentScreen) {
  TextAdapter screen;
  // A font of height 8 gives 50 rows, so the fill must cover 4000 cells, not the 2000 of the
  // starting size.
  std::vector<std::uint8_t> font8(256 * 8);
  ASSERT_TRUE(screen.load_font(8, font8));
  ASSERT_EQ(screen.cell_count(), 4000);
  XCLS(screen, 7, 0);
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(screen.cell(i), (Cell{32, 7})) << i;
  XCLS(screen, 0, 16);
  EXPECT_EQ(screen.cell(0).attr, 7);
}

}  // namespace
}  // namespace vz
