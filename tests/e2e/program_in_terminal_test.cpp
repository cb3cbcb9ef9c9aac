// The real program in a pseudo-terminal, read back through a terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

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

std::string numbered_lines(int count) {
  std::vector<std::string> text;
  for (int i = 1; i <= count; ++i) text.push_back("Zeile " + std::to_string(i));
  return lines(text);
}

auto row_is(int row, const std::string& text) {
  return [row, text](const VtScreen& s) { return s.row_text(row) == text; };
}

void expect_colours(const VtScreen& s, int row, int column, ScreenColour fg, ScreenColour bg) {
  const ScreenCell c = s.cell(row, column);
  EXPECT_EQ(c.fg, fg) << "foreground at " << row << "," << column;
  EXPECT_EQ(c.bg, bg) << "background at " << row << "," << column;
}

const std::string kFormatted = lines({"TITEL=Handbuch", "HILFE=Esc: Ende", "ENDE=Auf Wiedersehen", "TITELFARBE=15,4",
                                      "FARBE=14,1", "RAHMENFARBE=2", "[12,0 Warnung", "Zeile zwei"});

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
  const int title = static_cast<int>(s.row_text(0).find('H'));
  expect_colours(s, 0, title, kWhite, kRed);
  expect_colours(s, 1, 0, kLightRed, kBlack);
  expect_colours(s, 2, 0, kYellow, kBlue);
  // Blanks show only their background.
  EXPECT_EQ(s.cell(0, 0).bg, kRed);
  EXPECT_EQ(s.cell(0, 79).bg, kRed);
  EXPECT_EQ(s.cell(1, 79).bg, kBlack);
  EXPECT_EQ(s.cell(2, 79).bg, kBlue);
  EXPECT_EQ(s.cell(3, 40).bg, kBlue);
  EXPECT_EQ(s.cell(24, 79).bg, kRed);
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_FALSE(s.alternate_screen());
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
  p.send("\x1b[B");
  ASSERT_TRUE(p.wait_for(row_is(23, "Zeile 24")));
  const std::string step = p.output().substr(p.output().rfind("\x1b[?2026h"));
  EXPECT_EQ(p.screen().row_text(1), "Zeile 2");
  EXPECT_NE(p.screen().row_text(0).find("Titel"), std::string::npos);
  EXPECT_NE(p.screen().row_text(24).find("Hilfe"), std::string::npos);
  EXPECT_EQ(p.screen().scrollback_lines(), 0);
  // The rows are moved by the terminal: only the new row's text is written.
  EXPECT_EQ(step.find("Zeile "), step.rfind("Zeile ")) << step;
  EXPECT_NE(step.find("Zeile 24"), std::string::npos) << step;
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

TEST_F(ProgramInTerminal, LeavingShowsTheEndTextWithTheCursorBelowIt) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  const VtScreen& s = p.screen();
  EXPECT_EQ(s.row_text(0), "Auf Wiedersehen");
  for (int r = 1; r < 25; ++r) EXPECT_EQ(s.row_text(r), "") << "row " << r;
  EXPECT_TRUE(s.cell(0, 0).fg.is_default);
  EXPECT_TRUE(s.cell(0, 0).bg.is_default);
  EXPECT_TRUE(s.cell(10, 10).bg.is_default);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_column(), 0);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(same_settings(p.initial_termios(), p.current_termios()));
}

// The keys that end the viewer, as terminals send them; Ctrl+F7 (0, 100) is upper-cased to F10.
TEST_F(ProgramInTerminal, EndingKeysFromTerminalSequences) {
  for (const char* key : {"\x1b[21~", "\x1bx", "\x11", "\x1b[18;5~"}) {
    folder.write("DOC.TXT", kFormatted);
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    p.send(key);
    EXPECT_EQ(p.wait_exit(), 0) << "key " << (key + 1);
    EXPECT_EQ(p.screen().row_text(0), "Auf Wiedersehen");
  }
}

TEST_F(ProgramInTerminal, MissingFileGivesTheMessageAndCode7) {
  PtyProgram p({"NOSUCH.TXT"}, folder.path(), 25, 80);
  EXPECT_EQ(p.wait_exit(), 7);
  const VtScreen& s = p.screen();
  EXPECT_EQ(s.row_text(0), "NOSUCH.TXT");
  EXPECT_EQ(s.row_text(1), "Error: File MERU.HLP was not found. Please ensure that all files were");
  EXPECT_EQ(s.row_text(2), "       extracted or specify a different file on the command line.");
  EXPECT_EQ(s.row_text(3), "");
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.cell(1, 0).fg.is_default);
}

TEST_F(ProgramInTerminal, UsageTextStaysWithCode0) {
  PtyProgram p({"/?", "/Q"}, folder.path(), 25, 80);
  EXPECT_EQ(p.wait_exit(), 0);
  const VtScreen& s = p.screen();
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "\u2500";
  EXPECT_EQ(s.row_text(0), rule);
  EXPECT_EQ(s.row_text(6), " Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]");
  EXPECT_EQ(s.row_text(17), rule);
  EXPECT_EQ(s.cursor_row(), 18);
  EXPECT_TRUE(s.cursor_visible());
}

TEST_F(ProgramInTerminal, ResizeRedrawsWithTheBorderAroundTheScreen) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));

  p.resize(30, 90);
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.cell(27, 85).bg == kGreen; }));
  EXPECT_EQ(p.screen().cell(2, 85).bg, kGreen);
  EXPECT_EQ(p.screen().cell(27, 5).bg, kGreen);
  EXPECT_EQ(p.screen().row_text(2), "Zeile zwei");
  expect_colours(p.screen(), 2, 0, kYellow, kBlue);
  EXPECT_EQ(p.screen().cell(2, 79).bg, kBlue);

  // A terminal that lost its content while it shrank gets the part that fits drawn again.
  p.scribble("\x1b[2J");
  p.resize(20, 60);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  EXPECT_EQ(p.screen().cell(19, 59).bg, kBlue);
  EXPECT_NE(p.screen().row_text(0).find("Handbuch"), std::string::npos);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

// Killed, hung up, interrupted or aborted: the terminal gets its settings, cursor and colours back
// and the signal still ends the program.
TEST_F(ProgramInTerminal, EndingSignalsGiveTheTerminalBack) {
  folder.write("DOC.TXT", kFormatted);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
    ASSERT_FALSE(same_settings(p.initial_termios(), p.current_termios())) << "raw mode was never set";
    p.signal(sig);
    EXPECT_EQ(p.wait_exit(), 128 + sig) << "signal " << sig;
    EXPECT_TRUE(same_settings(p.initial_termios(), p.current_termios())) << "signal " << sig;
    EXPECT_TRUE(p.screen().cursor_visible()) << "signal " << sig;
    EXPECT_TRUE(p.screen().cell(0, 0).bg.is_default) << "signal " << sig;
  }
}

TEST_F(ProgramInTerminal, ContinuingAfterAStopRedrawsTheScreen) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  p.signal(SIGSTOP);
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
  EXPECT_EQ(p.output().find('\a'), std::string::npos);
  EXPECT_EQ(p.output().find("\x1b]"), std::string::npos);
  EXPECT_EQ(p.output().find("\x1bP1$q"), std::string::npos);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
}

}  // namespace
}  // namespace vz::testing
