// The real program in a pseudo-terminal, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "../support/sanitizer.hpp"
#include "pty_program.hpp"

namespace vz::testing {
namespace {

// These are the PC's colours, which a document names by number: in kFormatted 15,4 is white on
// red, 14,1 yellow on blue, 12,0 light red on black, and 2 the green border.
constexpr ScreenColour kBlack{0, 0, 0};
constexpr ScreenColour kBlue{0, 0, 170};
constexpr ScreenColour kGreen{0, 170, 0};
constexpr ScreenColour kRed{170, 0, 0};
constexpr ScreenColour kLightGrey{170, 170, 170};
constexpr ScreenColour kLightRed{255, 85, 85};
constexpr ScreenColour kYellow{255, 255, 85};
constexpr ScreenColour kWhite{255, 255, 255};

std::string lines(const std::vector<std::string>& text) {
  std::string out;
  for (const auto& line : text) out += line + "\r\n";
  return out;
}

// Counting starts at 1, so in a document without bars screen row r first shows line r + 1: row 24
// holds "Zeile 25".
std::string numbered_lines(int count) {
  std::vector<std::string> text;
  for (int i = 1; i <= count; ++i) text.push_back("Zeile " + std::to_string(i));
  return lines(text);
}

// Makes a condition for wait_for that holds its own copy of the text. The whole row must match, so
// a centred screen needs its indent in the text.
auto row_is(int row, const std::string& text) {
  return [row, text](const VtScreen& s) { return s.row_text(row) == text; };
}

void expect_colours(const VtScreen& s, int row, int column, ScreenColour fg, ScreenColour bg) {
  const ScreenCell c = s.cell(row, column);
  EXPECT_EQ(c.fg, fg) << "foreground at " << row << "," << column;
  EXPECT_EQ(c.bg, bg) << "background at " << row << "," << column;
}

// The first six lines are settings and take no screen row. With the title bar in row 0, "Warnung"
// stands in row 1 in its own colours and "Zeile zwei" in row 2 in the document's.
const std::string kFormatted = lines({"TITEL=Handbuch", "HILFE=Esc: Ende", "ENDE=Auf Wiedersehen", "TITELFARBE=15,4",
                                      "FARBE=14,1", "RAHMENFARBE=2", "[12,0 Warnung", "Zeile zwei"});

// Each test gets a new folder as the program's working directory. As a fixture member it outlives
// the PtyProgram, which is local to the test body.
class ProgramInTerminal : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(ProgramInTerminal, FirstPageOfAFormattedDocumentInItsColours) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei"))) << p.screen().row_text(2);
  const VtScreen& s = p.screen();
  EXPECT_NE(s.row_text(0).find("Handbuch"), std::string::npos);
  EXPECT_EQ(s.row_text(1), "Warnung");
  EXPECT_NE(s.row_text(24).find("Esc: Ende"), std::string::npos);
  // The title's column is looked up, not assumed. The byte offset equals the column only while
  // everything before the title is one byte per cell.
  const int title = static_cast<int>(s.row_text(0).find('H'));
  expect_colours(s, 0, title, kWhite, kRed);
  expect_colours(s, 1, 0, kLightRed, kBlack);
  expect_colours(s, 2, 0, kYellow, kBlue);
  // Blanks show only their background.
  EXPECT_EQ(s.cell(0, 0).bg, kRed);
  // The backgrounds must reach the right edge: the bars in red, the line with its own colours in
  // black, and both a short line and an empty row in the document's blue.
  EXPECT_EQ(s.cell(0, 79).bg, kRed);
  EXPECT_EQ(s.cell(1, 79).bg, kBlack);
  EXPECT_EQ(s.cell(2, 79).bg, kBlue);
  EXPECT_EQ(s.cell(3, 40).bg, kBlue);
  EXPECT_EQ(s.cell(24, 79).bg, kRed);
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_TRUE(s.alternate_screen());
  EXPECT_EQ(s.unrecognised(), 0);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST_F(ProgramInTerminal, LineAndPageStepsMoveTheWindow) {
  folder.write("DOC.TXT", numbered_lines(60));
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(24, "Zeile 25")));

  p.send("\x1b[B");
  ASSERT_TRUE(p.wait_for(row_is(24, "Zeile 26")));
  EXPECT_EQ(p.screen().row_text(0), "Zeile 2");
  EXPECT_EQ(p.screen().row_text(23), "Zeile 25");
  // The row that a scroll uncovers must be blue from edge to edge, also behind the blanks after
  // its text.
  EXPECT_EQ(p.screen().cell(24, 0).bg, kBlue);
  EXPECT_EQ(p.screen().cell(24, 79).bg, kBlue);

  p.send("\x1b[A");
  ASSERT_TRUE(p.wait_for(row_is(0, "Zeile 1")));
  EXPECT_EQ(p.screen().row_text(24), "Zeile 25");

  p.send("\x1b[6~");
  ASSERT_TRUE(p.wait_for(row_is(0, "Zeile 25")));
  EXPECT_EQ(p.screen().row_text(24), "Zeile 49");
  p.send("\x1b[F");
  ASSERT_TRUE(p.wait_for(row_is(24, "Zeile 60")));
  p.send("\x1b[H");
  ASSERT_TRUE(p.wait_for(row_is(0, "Zeile 1")));
  EXPECT_EQ(p.screen().scrollback_lines(), 0);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST_F(ProgramInTerminal, ALineStepBelowATitleBarScrollsOnlyTheWindow) {
  folder.write("DOC.TXT", lines({"TITEL=Titel", "HILFE=Hilfe"}) + numbered_lines(60));
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(23, "Zeile 23")));
  // wait_for has read until the output went quiet, so everything after this offset belongs to the
  // key step.
  const std::size_t before = p.output().size();
  p.send("\x1b[B");
  ASSERT_TRUE(p.wait_for(row_is(23, "Zeile 24")));
  const std::string step = p.output().substr(before);
  EXPECT_EQ(p.screen().row_text(1), "Zeile 2");
  EXPECT_NE(p.screen().row_text(0).find("Titel"), std::string::npos);
  EXPECT_NE(p.screen().row_text(24).find("Hilfe"), std::string::npos);
  EXPECT_EQ(p.screen().scrollback_lines(), 0);
  // The rows are moved by the terminal: only the new row's text is written.
  EXPECT_EQ(step.find("Zeile "), step.rfind("Zeile ")) << step;
  // The comparison above would also hold if no line text had been written at all; this check makes
  // sure that the new row was.
  EXPECT_NE(step.find("Zeile 24"), std::string::npos) << step;
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// In a terminal wider than the screen, one that says it has left and right margins gets a line
// step that moves only the screen's columns (the border beside them stays), so only the new
// row's glyphs are written; one that does not answer gets the step as before.
TEST_F(ProgramInTerminal, ALineStepBetweenMarginsWhereTheTerminalHasThem) {
  folder.write("DOC.TXT", lines({"TITEL=Titel", "HILFE=Hilfe", "RAHMENFARBE=2"}) + numbered_lines(60));
  for (const bool answering : {true, false}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 50, 132);
    p.set_answering(answering);
    auto shows = [](int row, const std::string& text) {
      return [row, text](const VtScreen& s) { return s.row_text(row) == std::string(26, ' ') + text; };
    };
    ASSERT_TRUE(p.wait_for(shows(35, "Zeile 23")));
    for (int step = 0; step < 3; ++step) {
      const std::size_t before = p.output().size();
      p.send("\x1b[B");
      ASSERT_TRUE(p.wait_for(shows(35, "Zeile " + std::to_string(24 + step)))) << p.screen().row_text(35);
      const std::string bytes = p.output().substr(before);
      EXPECT_EQ(bytes.find("\x1b[27;106s") != std::string::npos, answering && step == 0) << bytes;
      EXPECT_EQ(bytes.find("Zeile "), bytes.rfind("Zeile ")) << bytes;
    }
    const VtScreen& s = p.screen();
    EXPECT_EQ(s.row_text(13), std::string(26, ' ') + "Zeile 4");
    for (const int row : {13, 35})
      for (const int column : {0, 25, 106, 131}) EXPECT_EQ(s.cell(row, column).bg, kGreen) << row << "," << column;
    EXPECT_EQ(s.cell(35, 26).bg, kBlue);
    EXPECT_EQ(s.cell(35, 105).bg, kBlue);
    EXPECT_EQ(s.unrecognised(), 0);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_NE(p.output().rfind("\x1b[?69l"), std::string::npos) << "the margins are given back";
  }
}

// Margins make a line step cheaper only where the terminal is wider than the PC screen: only there
// is the terminal asked whether it has them.
TEST_F(ProgramInTerminal, AsksForMarginsOnlyWhereTheTerminalIsWiderThanThePcScreen) {
  folder.write("DOC.TXT", numbered_lines(60));
  for (const int columns : {80, 81, 132}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, columns);
    ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(0).find("Zeile 1") != std::string::npos; }));
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(p.output().find("\x1b[?69$p") != std::string::npos, columns > 80) << columns;
  }
}

// The viewing runs on the alternate screen: the shell's screen comes back as it was, and the end
// text is written below the command at the cursor, in default colours, with the prompt below it.
TEST_F(ProgramInTerminal, LeavingGivesTheShellScreenBackWithTheEndTextBelowTheCommand) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  // The constructor reads no output, so this text is on the emulated screen before the program's
  // first byte arrives there. It stands for the shell's earlier lines and the typed command.
  p.scribble("earlier output\r\n$ videziza DOC.TXT\r\n");
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  EXPECT_TRUE(p.screen().alternate_screen());
  EXPECT_NE(p.output().find("\x1b[?1007h"), std::string::npos) << "the mouse wheel sends cursor keys";
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  const VtScreen& s = p.screen();
  EXPECT_FALSE(s.alternate_screen());
  EXPECT_NE(p.output().find("\x1b[?1007l"), std::string::npos);
  EXPECT_EQ(s.row_text(0), "earlier output");
  EXPECT_EQ(s.row_text(1), "$ videziza DOC.TXT");
  EXPECT_EQ(s.row_text(2), "Auf Wiedersehen");
  for (int r = 3; r < 25; ++r) EXPECT_EQ(s.row_text(r), "") << "row " << r;
  EXPECT_TRUE(s.cell(2, 0).fg.is_default);
  EXPECT_TRUE(s.cell(2, 0).bg.is_default);
  EXPECT_EQ(s.cursor_row(), 3) << "the prompt comes below the end text";
  EXPECT_EQ(s.cursor_column(), 0);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.scrollback_lines(), 0);
  // The shell must also get its line settings back, not only its screen.
  EXPECT_TRUE(same_settings(p.initial_termios(), p.current_termios()));
}

// Many line steps leave nothing of the document in the scrollback, at the PC screen's size and in
// a large terminal (where the screen is centred and the rows between the borders scroll).
TEST_F(ProgramInTerminal, NothingReachesTheScrollbackAfterAHundredSteps) {
  folder.write("DOC.TXT", numbered_lines(300));
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{50, 132}}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), rows, columns);
    // In the 50 x 132 terminal 12 rows lie above the screen and 26 columns to its left, so its
    // last text row is 12 + 24 = 36. At 25 x 80 both offsets are 0.
    const int top = (rows - 25) / 2;
    const int left = (columns - 80) / 2;
    const std::string indent(static_cast<std::size_t>(left), ' ');
    ASSERT_TRUE(p.wait_for(row_is(top + 24, indent + "Zeile 25")));
    // The keys go out in one burst without waiting for a redraw. A hundred steps take the bottom
    // line from 25 to 125 and the top one from 1 to 101, well short of the document's 300 lines.
    for (int i = 0; i < 100; ++i) p.send("\x1b[B");
    ASSERT_TRUE(p.wait_for(row_is(top + 24, indent + "Zeile 125"))) << p.screen().row_text(top + 24);
    EXPECT_EQ(p.screen().row_text(top), indent + "Zeile 101");
    EXPECT_EQ(p.screen().scrollback_lines(), 0) << rows << "x" << columns;
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    // Checked again after the end, because leaving the alternate screen also writes to the
    // terminal.
    EXPECT_EQ(p.screen().scrollback_lines(), 0) << rows << "x" << columns;
  }
}

TEST_F(ProgramInTerminal, TheScreenIsCentredWithTheBorderOnFourSides) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 40, 100);
  // 40 - 25 rows leave 7 above and 8 below; 100 - 80 columns leave 10 on each side.
  ASSERT_TRUE(p.wait_for(row_is(9, std::string(10, ' ') + "Zeile zwei")));
  const VtScreen& s = p.screen();
  // The picture covers rows 7 to 31 and columns 10 to 89. The cells tested are two outer corners
  // and the cells directly above, below, left and right of it, where an offset wrong by one would
  // show.
  for (const auto& [r, c] :
       {std::pair{0, 0}, std::pair{6, 50}, std::pair{32, 50}, std::pair{39, 99}, std::pair{20, 9}, std::pair{20, 90}})
    EXPECT_EQ(s.cell(r, c).bg, kGreen) << r << "," << c;
  EXPECT_EQ(s.cell(7, 10).bg, kRed) << "the title bar's first cell";
  EXPECT_EQ(s.cell(31, 89).bg, kRed) << "the help bar's last cell";
  expect_colours(s, 9, 10, kYellow, kBlue);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// A default xterm has 24 rows: the last shows what is missing, in reverse video.
TEST_F(ProgramInTerminal, TheSizeNoticeInATerminalTooSmall) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 24, 80);
  ASSERT_TRUE(p.wait_for(row_is(23, " The screen needs 80 x 25, the terminal has 80 x 24")));
  EXPECT_NE(p.screen().row_text(0).find("Handbuch"), std::string::npos);
  expect_colours(p.screen(), 23, 1, kBlack, kLightGrey);
  // With the missing row there, the notice must give way to the help bar in row 24.
  p.resize(25, 80);
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(24).find("Esc: Ende") != std::string::npos; }));
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// 40 columns: double-width lines where the terminal draws them, else two columns per cell.
TEST_F(ProgramInTerminal, FortyColumnsAsDoubleWidthLinesOrTwoColumnsPerCell) {
  folder.write("DOC.TXT", lines({"SPALTEN=40", "TITEL=Schmal", "Breite Zeichen"}));
  for (const char* dwl : {"1", "0"}) {
    // The value given here replaces the "0" that PtyProgram sets by default.
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"VIDEZIZA_DOUBLE_WIDTH", dwl}});
    const bool wide = std::string(dwl) == "1";
    // Where each cell takes two columns, a blank follows every letter, and the blank between the
    // words widens to three.
    ASSERT_TRUE(p.wait_for(row_is(1, wide ? "Breite Zeichen" : "B r e i t e   Z e i c h e n")))
        << p.screen().row_text(1);
    // Double width belongs to a whole row, so the empty rows must have it too; otherwise their
    // cells would be half as wide as those of the text.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(p.screen().double_width_row(r), wide) << "row " << r;
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
}

// The depth the terminal has: 256 colours from terminfo, the Linux console's 16 as SGR 30-37 and
// 40-47 with bold, another terminal's 16, and plain text where the cursor cannot be placed.
TEST_F(ProgramInTerminal, ColoursAtTheTerminalsDepth) {
  folder.write("DOC.TXT", kFormatted);
  {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"COLORTERM", ""}});
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    // Indexes in the 6 x 6 x 6 colour cube are 16 + 36r + 6g + b. Blue at level 3 gives 16 + 3 =
    // 19, and yellow at levels 5, 5, 1 gives 16 + 180 + 30 + 1 = 227; these are the levels nearest
    // to the PC's 170 and 85.
    EXPECT_EQ(p.screen().cell(2, 0).bg.index, 19) << "blue: 0, 0, 175";
    EXPECT_EQ(p.screen().cell(2, 0).fg.index, 227) << "yellow: 255, 255, 95";
    // "8;2;" is part of both 38;2; and 48;2;, so one search rules out direct colour for foreground
    // and background.
    EXPECT_EQ(p.output().find("8;2;"), std::string::npos);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
  {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"COLORTERM", ""}, {"TERM", "linux"}});
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    const ScreenCell c = p.screen().cell(2, 0);
    // The PC and the SGR codes number red and blue the other way round: PC blue 1 is SGR colour 4
    // and PC red 4 is 1. Yellow 14 is 8 + 6; the 6 becomes 3 and the bright 8 becomes bold.
    EXPECT_EQ(c.bg.index, 4) << "SGR 44";
    EXPECT_EQ(c.fg.index, 3) << "SGR 33";
    EXPECT_TRUE(c.bold) << "bold makes the console's brown yellow";
    EXPECT_EQ(p.screen().cell(0, 10).bg.index, 1) << "red title bar: SGR 41";
    EXPECT_EQ(p.output().find("8;5;"), std::string::npos);
    EXPECT_EQ(p.output().find("8;2;"), std::string::npos);
    EXPECT_EQ(p.output().find(" q"), std::string::npos) << "no cursor shapes on the console";
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
  {
    // Another terminal of 8 or 16 colours: the bright ones as SGR 90-97 and 100-107, so that a
    // bright background does not blink.
    folder.write("BRIGHT.TXT", lines({"[0,11 Hell"}));
    PtyProgram p({"BRIGHT.TXT", "/Q"}, folder.path(), 25, 80, {{"COLORTERM", ""}, {"TERM", "xterm"}});
    ASSERT_TRUE(p.wait_for(row_is(0, "Hell")));
    const ScreenCell c = p.screen().cell(0, 0);
    // PC colour 11 is 8 + 3. The 3 becomes 6 in SGR order, and the bright 8 is kept in the index:
    // 14.
    EXPECT_EQ(c.bg.index, 14) << "SGR 106";
    EXPECT_EQ(c.fg.index, 0) << "SGR 30";
    EXPECT_FALSE(c.blink);
    EXPECT_EQ(p.screen().cell(1, 0).bg.index, 4) << "blue: SGR 44";
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
  {
    // A default xterm: its terminfo entry says 8 colours, but xterm has drawn 24-bit colours
    // since patch 331, which XTERM_VERSION names.
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80,
                 {{"COLORTERM", ""}, {"TERM", "xterm"}, {"XTERM_VERSION", "XTerm(379)"}});
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    const ScreenCell c = p.screen().cell(2, 0);
    EXPECT_EQ(c.bg.index, -1) << "direct colour";
    EXPECT_EQ(c.bg, kBlue) << "the PC's blue exactly";
    EXPECT_EQ(c.fg, kYellow);
    EXPECT_NE(p.output().find("48;2;0;0;170"), std::string::npos);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
  {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"TERM", "dumb"}});
    // No key is sent: with TERM=dumb the program writes the document and ends by itself.
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(p.output().find('\x1b'), std::string::npos) << "no control sequence at all";
    EXPECT_NE(p.output().find("Warnung\r\nZeile zwei"), std::string::npos) << p.output();
  }
}

// The keys that end the viewer, as terminals send them; Ctrl+F7 (0, 100) is upper-cased to F10.
TEST_F(ProgramInTerminal, EndingKeysFromTerminalSequences) {
  // The sequences are F10, Alt+X, Ctrl+Q and Ctrl+F7, where 18 stands for F7 and the modifier 5
  // for Ctrl.
  for (const char* key : {"\x1b[21~", "\x1bx", "\x11", "\x1b[18;5~"}) {
    folder.write("DOC.TXT", kFormatted);
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    p.send(key);
    // Skipping the first byte keeps the raw control character out of the failure message.
    EXPECT_EQ(p.wait_exit(), 0) << "key " << (key + 1);
    EXPECT_EQ(p.screen().row_text(0), "Auf Wiedersehen");
  }
}

// A start-up message is written like any command's, below the command, with nothing cleared.
TEST_F(ProgramInTerminal, MissingFileGivesTheMessageAndCode7) {
  PtyProgram p({"NOSUCH.TXT"}, folder.path(), 25, 80);
  p.scribble("$ videziza NOSUCH.TXT\r\n");
  EXPECT_EQ(p.wait_exit(), 7);
  const VtScreen& s = p.screen();
  EXPECT_EQ(s.row_text(0), "$ videziza NOSUCH.TXT");
  EXPECT_EQ(s.row_text(1), "NOSUCH.TXT");
  EXPECT_EQ(s.row_text(2), "Error: File MERU.HLP was not found. Please ensure that all files were");
  EXPECT_EQ(s.row_text(3), "       extracted or specify a different file on the command line.");
  EXPECT_EQ(s.row_text(4), "");
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.cell(2, 0).fg.is_default);
  EXPECT_EQ(p.output().find("\x1b[?1049h"), std::string::npos) << "the alternate screen was never needed";
}

TEST_F(ProgramInTerminal, UsageTextStaysWithCode0) {
  PtyProgram p({"/?", "/Q"}, folder.path(), 25, 80);
  EXPECT_EQ(p.wait_exit(), 0);
  const VtScreen& s = p.screen();
  std::string rule;
  // Each step adds one character of three UTF-8 bytes, so the rule is 79 columns wide but 237
  // bytes long.
  for (int i = 0; i < 79; ++i) rule += "\u2500";
  EXPECT_EQ(s.row_text(0), rule);
  EXPECT_EQ(s.row_text(6), " Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]");
  EXPECT_EQ(s.row_text(17), rule);
  EXPECT_EQ(s.cursor_row(), 18);
  EXPECT_TRUE(s.cursor_visible());
}

TEST_F(ProgramInTerminal, ResizeRedrawsCentredOrCut) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));

  p.resize(30, 90);
  // At 30 x 90 there are 2 rows above the picture, 3 below it and 5 columns on each side, so
  // document row 2 lands in row 4 and the picture covers columns 5 to 84.
  ASSERT_TRUE(p.wait_for(row_is(4, "     Zeile zwei")));
  EXPECT_EQ(p.screen().cell(0, 0).bg, kGreen);
  EXPECT_EQ(p.screen().cell(29, 89).bg, kGreen);
  EXPECT_EQ(p.screen().cell(4, 4).bg, kGreen);
  EXPECT_EQ(p.screen().cell(4, 85).bg, kGreen);
  expect_colours(p.screen(), 4, 5, kYellow, kBlue);
  EXPECT_EQ(p.screen().cell(4, 84).bg, kBlue);

  // A terminal that lost its content while it shrank gets the part that fits drawn again.
  p.scribble("\x1b[2J");
  p.resize(20, 60);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  // A smaller terminal shows the picture from its top left corner, cut at the right and the
  // bottom. Row 19 holds the notice, so row 18 is the last one of the picture.
  EXPECT_EQ(p.screen().cell(18, 59).bg, kBlue);
  EXPECT_NE(p.screen().row_text(0).find("Handbuch"), std::string::npos);
  EXPECT_EQ(p.screen().row_text(19), " The screen needs 80 x 25, the terminal has 60 x 20");
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// Every signal whose default action ends a process, sent from outside, and the faults (which a
// sanitizer handles itself).
std::vector<int> ending_signals() {
  // SIGKILL is not in the list because a process cannot catch it and so could restore nothing. The
  // list is built at run time because glibc gives SIGRTMIN and SIGRTMAX through function calls.
  std::vector<int> list{SIGHUP,    SIGINT,       SIGQUIT,      SIGTERM,  SIGALRM, SIGUSR1, SIGUSR2,
                        SIGVTALRM, SIGPROF,      SIGXCPU,      SIGPWR,   SIGSYS,  SIGTRAP, SIGSTKFLT,
                        SIGRTMIN,  SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX, SIGABRT};
  if (!kSanitized) list.insert(list.end(), {SIGSEGV, SIGBUS, SIGFPE, SIGILL});
  return list;
}

// Killed, hung up, interrupted, aborted, out of processor time, sent a user signal, ...: the
// terminal gets its settings, cursor and colours back and the signal still ends the program.
TEST_F(ProgramInTerminal, EndingSignalsGiveTheTerminalBack) {
  folder.write("DOC.TXT", kFormatted);
  for (int sig : ending_signals()) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    // Without this check the comparison after the end would also pass for a program that had never
    // changed the settings.
    ASSERT_FALSE(same_settings(p.initial_termios(), p.current_termios())) << "raw mode was never set";
    p.signal(sig);
    // wait_exit reports death by a signal as 128 plus its number, for example 143 for SIGTERM
    // (15). A program that restored the terminal and then ended normally with 0 would fail here.
    EXPECT_EQ(p.wait_exit(), 128 + sig) << "signal " << sig;
    EXPECT_TRUE(same_settings(p.initial_termios(), p.current_termios())) << "signal " << sig;
    EXPECT_TRUE(p.screen().cursor_visible()) << "signal " << sig;
    // This cell had the title bar's red background before the signal.
    EXPECT_TRUE(p.screen().cell(0, 0).bg.is_default) << "signal " << sig;
    EXPECT_FALSE(p.screen().alternate_screen()) << "signal " << sig;
  }
}

TEST_F(ProgramInTerminal, ContinuingAfterAStopRedrawsTheScreen) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  // SIGSTOP cannot be caught, so the program gets no chance to prepare; only the SIGCONT tells it
  // that the screen may have changed.
  p.signal(SIGSTOP);
  // Output already written is read first, so that none of it lands on top of the scribbled text.
  p.settle(50);
  p.scribble("\x1b[2J\x1b[Hsomething else");
  p.signal(SIGCONT);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei"))) << p.screen().row_text(0);
  EXPECT_NE(p.screen().row_text(0).find("Handbuch"), std::string::npos);
  EXPECT_FALSE(same_settings(p.initial_termios(), p.current_termios())) << "raw mode again";
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// Control bytes in a document are shown as their glyphs: the terminal never sees them.
TEST_F(ProgramInTerminal, ControlBytesInADocumentAreOnlyGlyphs) {
  // The lines hold a title sequence, an erase and a colour change, the same kinds of introducer as
  // the single bytes 0x9b (CSI) and 0x9d (OSC), and a device control string. The literals are
  // split where a following letter or digit would otherwise be read as part of the hex escape.
  folder.write("DOC.TXT", lines({"a\x1b]0;title\x07"
                                 "b",
                                 "c\x1b[2J\x1b[31m"
                                 "d",
                                 "e\x9b"
                                 "31m\x9d"
                                 "0;x\x07",
                                 "f\x1bP1$q\x1b\\g"}));
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(3).size() > 0; }));
  const VtScreen& s = p.screen();
  EXPECT_EQ(s.row_text(0), "a\u2190]0;title\u2022b");
  EXPECT_EQ(s.row_text(1), "c\u2190[2J\u2190[31md");
  EXPECT_EQ(s.row_text(2), "e\u00a231m\u00a50;x\u2022");
  EXPECT_EQ(s.row_text(3), "f\u2190P1$q\u2190\\g");
  EXPECT_EQ(s.cell(1, 0).fg, kLightGrey);
  EXPECT_EQ(s.titles_set(), 0);
  EXPECT_EQ(s.bells(), 0);
  EXPECT_EQ(s.unrecognised(), 0);
  // The raw bytes are searched as well, so the result does not rest on the emulator's counts
  // alone.
  EXPECT_EQ(p.output().find('\a'), std::string::npos);
  EXPECT_EQ(p.output().find("\x1b]"), std::string::npos);
  EXPECT_EQ(p.output().find("\x1bP1$q"), std::string::npos);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace vz::testing
