#include "platform/console/console_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/teletype_console.hpp"

namespace vz {
namespace {

using Lines = std::vector<std::string>;

// The console's lines come whole, as they were printed, however the 80 columns wrapped them, so a
// wider terminal wraps them at its own width; a screen that holds something else gives its rows.
TEST(ConsoleText, TheLinesPrintedWholeWhereTheScreenStillShowsThem) {
  const std::string long_line =
      "Error: " + std::string(70, 'N') + " is not an ASCII file or some lines are more than 100";
  struct Case {
    Lines printed;
    Lines wanted;
  };
  const Case cases[] = {
      {{}, {}},
      {{"End text"}, {"End text"}},
      {{long_line, "characters long."}, {long_line, "characters long."}},
      {{std::string(80, 'x'), "y"}, {std::string(80, 'x'), "y"}},  // one row exactly, then the next
      {{"a  ", "", "b", "", ""}, {"a", "", "b"}},                  // trailing blanks and lines dropped
      {{"\xC4\x01"}, {"\u2500\u263A"}},                            // glyphs, never control bytes
  };
  for (const Case& c : cases) {
    TextAdapter video;
    TeletypeConsole console(video);
    console.clear();
    for (const std::string& line : c.printed) console.print_line(line, ConsoleStream::output);
    EXPECT_EQ(console_lines_shown(video, console.printed()), c.wanted) << c.printed.size();
  }
}

TEST(ConsoleText, ScrolledOffLinesAreGoneAndOtherCellsGiveTheRows) {
  TextAdapter video;
  TeletypeConsole console(video);
  console.clear();
  for (int i = 1; i <= 30; ++i) console.print_line("line " + std::to_string(i), ConsoleStream::output);
  const Lines shown = console_lines_shown(video, console.printed());
  ASSERT_EQ(shown.size(), 24u) << "25 rows, the last one empty below the cursor";
  EXPECT_EQ(shown.front(), "line 7");
  EXPECT_EQ(shown.back(), "line 30");

  // Something written beside the console: the screen's rows, as they are.
  video.put(5 * 80 + 10, 'Q', 7);
  const Lines rows = console_lines_shown(video, console.printed());
  EXPECT_EQ(rows[5], "line 12   Q");
  video.put(0, 0xC4, 0x1F);
  EXPECT_EQ(console_lines_shown(video, {})[0], "\u2500ine 7");
  EXPECT_TRUE(console_lines_shown(TextAdapter{}, {}).empty()) << "a blank screen leaves nothing";
}

}  // namespace
}  // namespace vz
