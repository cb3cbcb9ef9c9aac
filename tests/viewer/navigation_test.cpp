#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/pc_keys.hpp"
#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

using testing::ProgramRun;
using testing::row_text;

namespace key {
const Key up = extended_key(pc::scan::up);
const Key down = extended_key(pc::scan::down);
const Key page_up = extended_key(pc::scan::page_up);
const Key page_down = extended_key(pc::scan::page_down);
const Key home = extended_key(pc::scan::home);
const Key end = extended_key(pc::scan::end);
const Key esc = ordinary_key(pc::code::esc);
}  // namespace key

// A document with a title and a help bar (a window of 23 rows at 25) and numbered lines.
std::string numbered_document(int lines, const std::string& header = "TITEL=T\r\nHILFE=H\r\n") {
  std::string doc = header;
  for (int n = 1; n <= lines; ++n) doc += "line " + std::to_string(n) + "\r\n";
  return doc;
}

// The document line shown in the first window row (screen row 2) at each key wait.
std::vector<int> top_lines(const ProgramRun& run) {
  std::vector<int> out;
  for (const auto& s : run.screens) {
    const std::string row = row_text(s.screen, 1);
    out.push_back(row.rfind("line ", 0) == 0 ? std::stoi(row.substr(5)) : 0);
  }
  return out;
}

TEST(Navigation, PageStepsKeepOneLineAndStopAtTheEnds) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  for (int i = 0; i < 5; ++i) run.key(key::page_down);
  for (int i = 0; i < 5; ++i) run.key(key::page_up);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  EXPECT_EQ(top_lines(run), (std::vector<int>{1, 23, 45, 67, 78, 78, 56, 34, 12, 1, 1}));
}

TEST(Navigation, HomeEndAndLineStepsWithinTheLimits) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  for (const Key& k : {key::up, key::end, key::down, key::up, key::home, key::down}) run.key(k);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  EXPECT_EQ(top_lines(run), (std::vector<int>{1, 1, 78, 78, 77, 1, 2}));
  // The bottom window row after End shows the last line.
  EXPECT_EQ(row_text(run.screens[2].screen, 23).substr(0, 8), "line 100");
}

TEST(Navigation, OneLineStepScrollsTheWindowAndDrawsOnlyTheNewRow) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  // At the first wait a mark is put into window row 5; a scroll moves it, a redraw would erase it.
  run.machine.keyboard.on_wait = [&run](const TextAdapter& screen) {
    run.screens.push_back({screen});
    if (run.screens.size() == 1) {
      run.machine.video.put(5 * 80 + 40, 'M', 0x4F);
      run.machine.video.take_scrolls();
    }
  };
  run.key(key::down);
  run.key(key::up);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  ASSERT_EQ(run.screens.size(), 3U);
  const TextAdapter& after_down = run.screens[1].screen;
  EXPECT_EQ(after_down.cell_at(4, 40), (Cell{'M', 0x4F}));
  EXPECT_EQ(row_text(after_down, 1).substr(0, 6), "line 2");
  EXPECT_EQ(row_text(after_down, 23).substr(0, 7), "line 24");
  const TextAdapter& after_up = run.screens[2].screen;
  EXPECT_EQ(after_up.cell_at(5, 40), (Cell{'M', 0x4F}));
  EXPECT_EQ(row_text(after_up, 1).substr(0, 6), "line 1");
  // The bars are outside the scrolled rectangle.
  EXPECT_EQ(row_text(after_up, 0).substr(0, 2), " T");
  EXPECT_EQ(row_text(after_up, 24).substr(0, 2), " H");
}

TEST(Navigation, ADocumentThatFitsIgnoresEveryNavigationKey) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(10));
  for (const Key& k : {key::down, key::page_down, key::end, key::up, key::page_up, key::home}) run.key(k);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  for (const auto& s : run.screens) {
    EXPECT_EQ(row_text(s.screen, 1).substr(0, 6), "line 1");
    EXPECT_EQ(row_text(s.screen, 11), std::string(80, ' '));
  }
}

TEST(Navigation, UpperCasedScanCodesActAsTheirCapitals) {
  // Ctrl+F10 (0, 103) acts as Home and Alt+F1 (0, 104) as cursor up; Ctrl+F7 (0, 100) ends.
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  run.key(key::end);
  run.key(extended_key(pc::scan::alt_f1));
  run.key(extended_key(pc::scan::ctrl_f10));
  run.key(extended_key(pc::scan::ctrl_f7));
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  EXPECT_EQ(top_lines(run), (std::vector<int>{1, 78, 77, 1}));
  EXPECT_EQ(run.machine.keyboard.remaining(), 0U);
}

TEST(Navigation, EveryExitKeyRunsTheSameExitSequence) {
  for (const Key& k :
       {key::esc, extended_key(pc::scan::f10), extended_key(pc::scan::alt_x), ordinary_key(pc::code::ctrl_q)}) {
    ProgramRun run;
    run.folder.write("DOC.TXT", "ENDE=Bye\r\ntext\r\n");
    run.key(k);
    ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
    EXPECT_EQ(row_text(run.machine.video, 0).substr(0, 4), "Bye ");
    EXPECT_EQ(run.machine.video.cursor_row(), 1);
  }
}

// Keys typed before the first page is shown are thrown away: the first key the loop acts on is
// the first one pressed after the page is up.
TEST(Navigation, KeysWaitingBeforeTheFirstPageAreDiscarded) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  run.key(key::esc, 0);  // already waiting
  run.key(key::end, 0);
  run.key(key::page_down);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  EXPECT_EQ(top_lines(run), (std::vector<int>{1, 23}));
  EXPECT_EQ(run.machine.keyboard.remaining(), 0U);
}

// In a document that fits the window the page keys and Home and End draw nothing: a mark put into
// the window at each key wait is still there at the next one.
TEST(Navigation, PageKeysHomeAndEndDrawNothingInADocumentThatFits) {
  for (const Key& first : {key::page_down, key::page_up}) {
    ProgramRun run;
    run.folder.write("DOC.TXT", numbered_document(10));
    int waits = 0;
    run.machine.keyboard.on_wait = [&](const TextAdapter& screen) {
      if (waits++ > 0) {
        EXPECT_EQ(screen.cell_at(3, 2), (Cell{'M', 0x4F})) << "wait " << waits;
        EXPECT_EQ(screen.cell_at(15, 70), (Cell{'N', 0x2E})) << "wait " << waits;
      }
      run.machine.video.put(3 * 80 + 2, 'M', 0x4F);
      run.machine.video.put(15 * 80 + 70, 'N', 0x2E);
    };
    for (const Key& k : {first, key::home, key::end, key::page_down, key::page_up, key::home}) run.key(k);
    run.key(key::esc);
    ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
    EXPECT_EQ(waits, 7);
  }
}

struct KeyCommand {
  const char* name;
  Key key;
  const char* shows;  // a text that only this command's box shows
};

void PrintTo(const KeyCommand& c, std::ostream* out) {
  *out << c.name;
}

const char* const kHelp = "This is a text viewer with color";
const char* const kSave = "File Name:";
const char* const kPrint = "Ensure you printer is online.";

const KeyCommand kKeyCommands[] = {
    {"H", ordinary_key('H'), kHelp},
    {"h", ordinary_key('h'), kHelp},
    {"question_mark", ordinary_key('?'), kHelp},
    {"F1", extended_key(pc::scan::f1), kHelp},
    {"S", ordinary_key('S'), kSave},
    {"s", ordinary_key('s'), kSave},
    {"F2", extended_key(pc::scan::f2), kSave},
    {"F5", extended_key(pc::scan::f5), kSave},
    {"D", ordinary_key('D'), kPrint},
    {"d", ordinary_key('d'), kPrint},
    {"P", ordinary_key('P'), kPrint},
    {"p", ordinary_key('p'), kPrint},
    {"F9", extended_key(pc::scan::f9), kPrint},
    {"CtrlF6", extended_key(pc::scan::ctrl_f6), kPrint},  // 99 is "c": upper-cased to 67, F9
};

class KeyReachesItsCommand : public ::testing::TestWithParam<KeyCommand> {};

// The key opens its command's box, which waits for a key (Esc closes each), and nothing else.
TEST_P(KeyReachesItsCommand, OpensTheBoxOfItsCommand) {
  ProgramRun run;
  run.folder.write("DOC.TXT", numbered_document(100));
  run.key(GetParam().key);
  run.key(key::esc);
  run.key(key::esc);
  ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
  ASSERT_EQ(run.screens.size(), 3U);
  auto screen_holds = [](const TextAdapter& screen, const char* text) {
    for (int row = 0; row < screen.rows(); ++row)
      if (row_text(screen, row).find(text) != std::string::npos) return true;
    return false;
  };
  for (const char* text : {kHelp, kSave, kPrint}) {
    EXPECT_EQ(screen_holds(run.screens[1].screen, text), text == GetParam().shows) << text;
    EXPECT_FALSE(screen_holds(run.screens[2].screen, text)) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyReachesItsCommand, ::testing::ValuesIn(kKeyCommands),
                         [](const ::testing::TestParamInfo<KeyCommand>& c) { return std::string(c.param.name); });

// A one-line step scrolls the text window across the full screen width and blanks the row it
// uncovers in attribute 0 (black on black) before that row is drawn.
TEST(Navigation, OneLineStepScrollsTheFullWidthAndBlanksInAttributeZero) {
  struct Case {
    const char* header;
    int columns, top, bottom;  // the scrolled rectangle's columns and rows (0-based rows)
  };
  for (const Case& c :
       {Case{"TITEL=T\r\nHILFE=H\r\n", 80, 1, 23}, Case{"BREITE=40\r\n", 40, 0, 24}, Case{"TITEL=T\r\n", 80, 1, 24}}) {
    SCOPED_TRACE(c.header);
    ProgramRun run;
    run.folder.write("DOC.TXT", numbered_document(100, c.header));
    std::vector<std::vector<ScrollRecord>> scrolls;
    run.machine.keyboard.on_wait = [&](const TextAdapter&) { scrolls.push_back(run.machine.video.take_scrolls()); };
    run.key(key::down);
    run.key(key::up);
    run.key(key::esc);
    ASSERT_EQ(run.run("DOC.TXT /Q"), 0);
    ASSERT_EQ(scrolls.size(), 3U);
    for (std::size_t i : {1U, 2U}) {
      ASSERT_EQ(scrolls[i].size(), 1U);
      const ScrollRecord& r = scrolls[i][0];
      EXPECT_EQ(r.top, c.top);
      EXPECT_EQ(r.bottom, c.bottom);
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.right, c.columns - 1);
      EXPECT_EQ(r.up, i == 1);
      EXPECT_EQ(r.blank_attr, 0);
    }
  }
}

}  // namespace
}  // namespace vz
