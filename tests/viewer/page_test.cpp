#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

using testing::ProgramRun;
using testing::row_attrs;
using testing::row_text;

// Runs a document to its first key wait and returns the screen there.
TextAdapter first_screen(const std::string& document, const std::vector<Key>& more_keys = {}) {
  ProgramRun run;
  run.folder.write("DOC.TXT", document);
  for (const Key& k : more_keys) run.key(k);
  run.key(ordinary_key(27));
  EXPECT_EQ(run.run("DOC.TXT /Q"), 0);
  if (run.screens.empty()) return TextAdapter{};
  return run.screens.back().screen;
}

struct PrefixCase {
  std::string line;
  std::string shown;  // the row's first characters
  std::string attrs;  // the row's attribute runs
};

TEST(PageRendering, ColourPrefixesGiveEachLineItsColours) {
  const std::vector<PrefixCase> cases{
      {"[1,14 Hello", "Hello ", "E1x80"},
      {"[1,14", "      ", "E1x80"},
      {"[12 Warning", "Warning ", "1Cx80"},
      {"[ab x", "x ", "10x80"},
      {"[3,1  two", " two ", "13x80"},
      {"[20,1 carry", "carry", "24x80"},  // a foreground above 15 carries into the background
      {"[12,4 x", "x ", "4Cx80"},         // the comma is the fourth character
      {"[123,4 x", "x ", "1Cx80"},        // the fifth: the background stays the text's
      {"plain", "plain", "17x80"},
  };
  std::string doc;
  for (const auto& c : cases) doc += c.line + "\r\n";
  const TextAdapter screen = first_screen(doc);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_EQ(row_text(screen, row).substr(0, cases[i].shown.size()), cases[i].shown) << cases[i].line;
    EXPECT_EQ(row_attrs(screen, row), cases[i].attrs) << cases[i].line;
  }
  // Rows below the document are blank in the text colours.
  EXPECT_EQ(row_text(screen, 10), std::string(80, ' '));
  EXPECT_EQ(row_attrs(screen, 10), "17x80");
}

TEST(PageRendering, APrefixWhoseAttributeIsNotAByteLeavesTheRowAsItWas) {
  const TextAdapter screen = first_screen("FARBE=14,4\r\n[0,16 lost\r\nnext\r\n");
  EXPECT_EQ(row_text(screen, 0), std::string(80, ' '));
  EXPECT_EQ(row_attrs(screen, 0), "4Ex80");
  EXPECT_EQ(row_text(screen, 1).substr(0, 4), "next");
}

TEST(PageRendering, IndentationAndTheRightEdgeCut) {
  const std::string long_line(78, 'a');
  const TextAdapter screen = first_screen(
      "EINR\x9A"
      "CKEN=4\r\n" +
      long_line + "\r\n[14 " + long_line + "\r\n");
  EXPECT_EQ(row_text(screen, 0), "    " + std::string(76, 'a'));
  EXPECT_EQ(row_text(screen, 1), "    " + std::string(76, 'a'));
  EXPECT_EQ(row_attrs(screen, 1), "1Ex80");
}

TEST(PageRendering, TitleAndHelpBarsAreCutAndFramedByBlanks) {
  const std::string long_title(90, 'T');
  const TextAdapter screen = first_screen("TITEL=" + long_title + "\r\nHILFE=help me\r\nTITELFARBE=14,4\r\nx\r\n");
  EXPECT_EQ(row_text(screen, 0), " " + std::string(78, 'T') + " ");
  EXPECT_EQ(row_attrs(screen, 0), "4Ex80");
  EXPECT_EQ(row_text(screen, 24).substr(0, 9), " help me ");
  EXPECT_EQ(row_attrs(screen, 24), "4Ex80");
  EXPECT_EQ(row_text(screen, 1).substr(0, 2), "x ");
}

struct PercentCase {
  std::string header;
  int lines;
  int row;               // 0-based screen row of the indicator, -1 for none
  std::string expected;  // the last five cells of that row
};

TEST(PageRendering, PercentageIndicatorPlacement) {
  const std::vector<PercentCase> cases{
      {"TITEL=t\r\nHILFE=h\r\nPROZENT=2\r\n", 100, 24, "   1%"},
      {"TITEL=t\r\nHILFE=h\r\nPROZENT=1\r\n", 100, 0, "   1%"},
      {"TITEL=t\r\nPROZENT=2\r\n", 100, 0, "   1%"},        // no help bar: the title bar
      {"HILFE=h\r\nPROZENT=1\r\n", 100, -1, ""},            // 1 needs a title bar
      {"PROZENT=JA\r\n", 100, -1, ""},                      // no bar at all
      {"TITEL=t\r\nHILFE=h\r\nPROZENT=2\r\n", 23, -1, ""},  // the document fits the window
      {"TITEL=t\r\nHILFE=h\r\nPROZENT=2\r\n", 24, 24, "  50%"},
  };
  for (const auto& c : cases) {
    std::string doc = c.header;
    for (int n = 1; n <= c.lines; ++n) doc += "line " + std::to_string(n) + "\r\n";
    const TextAdapter screen = first_screen(doc);
    if (c.row < 0) {
      for (int r : {0, 24}) EXPECT_EQ(row_text(screen, r).find('%'), std::string::npos) << c.header << c.lines;
    } else {
      EXPECT_EQ(row_text(screen, c.row, 75, 5), c.expected) << c.header << c.lines;
    }
  }
}

TEST(PageRendering, PercentageFollowsThePositionAndReachesHundredAtTheEnd) {
  std::string doc = "TITEL=" + std::string(80, 'x') + "\r\nHILFE=h\r\nPROZENT=2\r\n";
  for (int n = 1; n <= 1000; ++n) doc += "l" + std::to_string(n) + "\r\n";
  ProgramRun run;
  run.folder.write("DOC.TXT", doc);
  run.key(extended_key(81));
  run.key(extended_key(79));
  run.key(extended_key(71));
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  ASSERT_EQ(run.screens.size(), 4U);
  // 100 * TTX div (1000 - 23 + 1): 0 at the top, 2 after a page, 100 at the end, and the two
  // leading blanks wipe a longer value.
  EXPECT_EQ(row_text(run.screens[0].screen, 24, 74, 6), "    0%");
  EXPECT_EQ(row_text(run.screens[1].screen, 24, 74, 6), "    2%");
  EXPECT_EQ(row_text(run.screens[2].screen, 24, 74, 6), "  100%");
  EXPECT_EQ(row_text(run.screens[3].screen, 24, 74, 6), "    0%");
}

TEST(PageRendering, BlinkingMakesBitSevenBlinkAndDimsBrightForegrounds) {
  ProgramRun run;
  run.folder.write("DOC.TXT", "BLINKEN=JA\r\nFARBE=15,1\r\nTITEL=t\r\nTITELFARBE=14,7\r\n[15,9 Alarm\r\nplain\r\n");
  run.key(ordinary_key(27));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  const TextAdapter& screen = run.screens.at(0).screen;
  EXPECT_TRUE(screen.blinking());
  EXPECT_EQ(row_attrs(screen, 0), "76x80");
  EXPECT_EQ(row_attrs(screen, 1), "9Fx80");
  EXPECT_EQ(row_attrs(screen, 2), "17x80");
}

// With blinking on, each of the text, bar and panel foregrounds above 7 loses 8; 7 and below and
// every background stay. The panel's colours are read from the help panel's frame.
TEST(PageRendering, BlinkingReducesTheThreeForegroundsAboveSeven) {
  struct Case {
    const char* colours;
    bool blinking;
    const char *text, *bar, *panel;  // attribute runs of a text row, the title bar, the frame
  };
  const Case cases[] = {
      {"FARBE=8 AUF 9\r\nTITELFARBE=7 AUF 12\r\nPROGFARBE=15 AUF 14\r\n", true, "90x80", "C7x80", "E7"},
      {"FARBE=8 AUF 9\r\nTITELFARBE=7 AUF 12\r\nPROGFARBE=15 AUF 14\r\n", false, "98x80", "C7x80", "EF"},
      {"FARBE=7 AUF 1\r\nTITELFARBE=8 AUF 7\r\nPROGFARBE=9 AUF 0\r\n", true, "17x80", "70x80", "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.colours) + (c.blinking ? "blinking" : "not blinking"));
    ProgramRun run;
    std::string doc = std::string(c.blinking ? "BLINKEN=JA\r\n" : "") + c.colours + "TITEL=t\r\n";
    for (int n = 1; n <= 30; ++n) doc += "line\r\n";
    run.folder.write("DOC.TXT", doc);
    run.keys("H");
    run.key(ordinary_key(27));
    run.key(ordinary_key(27));
    ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
    ASSERT_EQ(run.screens.size(), 3U);
    const TextAdapter& page = run.screens[0].screen;
    EXPECT_EQ(page.blinking(), c.blinking);
    EXPECT_EQ(row_attrs(page, 1), c.text);
    EXPECT_EQ(row_attrs(page, 0), c.bar);
    // The open panel's frame at 80 x 25: its top left corner is at row 7, column 15.
    char corner[3];
    std::snprintf(corner, sizeof corner, "%02X", run.screens[1].screen.cell_at(6, 14).attr);
    EXPECT_EQ(std::string(corner), c.panel);
  }
}

}  // namespace
}  // namespace vz
