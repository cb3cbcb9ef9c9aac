#include <gtest/gtest.h>

#include <string>

#include "startup/startup.hpp"
#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

using testing::ProgramRun;
using testing::row_attrs;
using testing::row_text;

TEST(ExitSequence, WithoutEndTextLeavesAClearedStandardScreen) {
  ProgramRun run;
  run.folder.write("DOC.TXT", "ZEILEN=50\r\nSPALTEN=40\r\nFARBE=14,4\r\nsome text\r\n");
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  const TextAdapter& v = run.machine.video;
  EXPECT_EQ(v.columns(), 80);
  EXPECT_EQ(v.rows(), 25);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(row_text(v, r), std::string(80, ' '));
    EXPECT_EQ(row_attrs(v, r), "07x80");
  }
  EXPECT_EQ(v.cursor_row(), 0);
  EXPECT_EQ(v.cursor_column(), 0);
  EXPECT_EQ(v.palette(7), (Rgb666{42, 42, 42}));
}

TEST(ExitSequence, EndTextIsPrintedOverTwoRowsAndFadedInFromBlack) {
  ProgramRun run;
  const std::string end_text = "Ende " + std::string(90, 'e');
  run.folder.write("DOC.TXT", "ENDE=" + end_text + "\r\ntext\r\n");
  // Record palette entry 7 at every wait of the calibrated run: the fade-out of the document
  // comes first (64 waits), then 43 brightness steps of the end text.
  std::vector<Rgb666> entry7;
  run.machine.stopwatch.advance_per_read = 1000;
  run.machine.stopwatch.on_sleep = [&] { entry7.push_back(run.machine.video.palette(7)); };
  // The standard mode set has put grey 42 back into entry 7: it is black again before the text.
  std::vector<Rgb666> entry7_at_print;
  run.machine.console.on_print = [&](std::string_view) { entry7_at_print.push_back(run.machine.video.palette(7)); };
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT"), 0);
  ASSERT_EQ(entry7.size(), 64U + 64U + 43U);
  EXPECT_EQ(entry7_at_print, std::vector<Rgb666>{Rgb666{}});
  for (int m = 0; m <= 42; ++m)
    EXPECT_EQ(entry7[static_cast<std::size_t>(128 + m)],
              (Rgb666{static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(m)}));
  const TextAdapter& v = run.machine.video;
  EXPECT_EQ(row_text(v, 0), end_text.substr(0, 80));
  EXPECT_EQ(row_text(v, 1).substr(0, 15), end_text.substr(80));
  EXPECT_EQ(row_text(v, 1).substr(15), std::string(65, ' '));
  EXPECT_EQ(row_attrs(v, 0), "07x80");
  EXPECT_EQ(v.cursor_row(), 2);
  EXPECT_EQ(v.cursor_column(), 0);
}

}  // namespace
}  // namespace vz
