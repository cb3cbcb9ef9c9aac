// The program in terminals of other kinds: without an alternate screen (the Linux console, a
// plain ANSI terminal), and without colours (a VT100, or NO_COLOR).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

std::string lines(const std::vector<std::string>& text) {
  std::string out;
  for (const auto& line : text) out += line + "\r\n";
  return out;
}

auto row_is(int row, const std::string& text) {
  return [row, text](const VtScreen& s) { return s.row_text(row) == text; };
}

const std::string kFormatted = lines({"TITEL=Handbuch", "HILFE=Esc: Ende", "ENDE=Auf Wiedersehen", "TITELFARBE=15,4",
                                      "FARBE=14,1", "RAHMENFARBE=2", "[12,0 Warnung", "Zeile zwei"});

// Every SGR parameter of the output ("CSI ... m"), one by one.
std::vector<std::string> sgr_parameters(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 1)) {
    std::size_t end = i + 2;
    while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
    if (end >= out.size() || out[end] != 'm') continue;
    std::stringstream params(out.substr(i + 2, end - i - 2));
    for (std::string p; std::getline(params, p, ';');) found.push_back(p);
  }
  return found;
}

class TerminalKinds : public ::testing::Test {
 protected:
  TempFolder folder;
};

// No smcup in terminfo: no alternate screen. The viewing clears the screen; at the end it is
// cleared again and the end text written from the top left, the prompt below it, as the PC does.
TEST_F(TerminalKinds, WithoutAnAlternateScreenTheEndTextStandsAloneAtTheTop) {
  folder.write("DOC.TXT", kFormatted);
  for (const char* term : {"linux", "ansi"}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"TERM", term}, {"COLORTERM", ""}});
    p.scribble("earlier output\r\n$ videziza DOC.TXT\r\n");
    ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei"))) << term;
    EXPECT_NE(p.screen().row_text(0).find("Handbuch"), std::string::npos) << term;
    EXPECT_FALSE(p.screen().alternate_screen()) << term;
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0) << term;
    const VtScreen& s = p.screen();
    EXPECT_EQ(p.output().find("\x1b[?1049"), std::string::npos) << term;
    EXPECT_EQ(p.output().find("\x1b[?1007"), std::string::npos) << term << ": no wheel mode without that screen";
    EXPECT_EQ(s.row_text(0), "Auf Wiedersehen") << term;
    for (int r = 1; r < 25; ++r) EXPECT_EQ(s.row_text(r), "") << term << " row " << r;
    EXPECT_TRUE(s.cell(0, 0).fg.is_default) << term;
    EXPECT_TRUE(s.cell(5, 5).bg.is_default) << term << ": cleared in the terminal's own colours";
    EXPECT_EQ(s.cursor_row(), 1) << term << ": the prompt below the end text";
    EXPECT_EQ(s.cursor_column(), 0) << term;
    EXPECT_TRUE(s.cursor_visible()) << term;
  }
}

// Resizes, a suspension and an ending signal: each leaves or redraws a cleared screen, never the
// document below the shell's prompt.
TEST_F(TerminalKinds, WithoutAnAlternateScreenSuspensionAndSignalsClearTheScreen) {
  folder.write("DOC.TXT", kFormatted);
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"TERM", "linux"}, {"COLORTERM", ""}});
  ASSERT_TRUE(p.wait_for(row_is(2, "Zeile zwei")));
  p.resize(30, 90);
  ASSERT_TRUE(p.wait_for(row_is(4, "     Zeile zwei")));
  // The session is its own process group's leader, orphaned: the stop itself is dropped, but the
  // terminal is given back and the frame drawn anew as after a real one.
  const std::size_t before = p.output().size();
  p.signal(SIGTSTP);
  ASSERT_TRUE(p.wait_for([&](const VtScreen&) { return p.output().size() > before; }));
  p.settle(100);
  const std::string around = p.output().substr(before);
  const std::size_t cleared = around.find("\x1b[0m\x1b[H\x1b[K\x1b[2H\x1b[J\x1b[H");
  EXPECT_NE(cleared, std::string::npos) << "the screen is cleared for the shell";
  EXPECT_NE(around.find("Zeile zwei", cleared), std::string::npos) << "and drawn again after";
  EXPECT_TRUE(p.screen().row_text(4) == "     Zeile zwei");

  p.signal(SIGTERM);
  EXPECT_EQ(p.wait_exit(), 128 + SIGTERM);
  for (int r = 0; r < 30; ++r) EXPECT_EQ(p.screen().row_text(r), "") << "row " << r;
  EXPECT_TRUE(p.screen().cursor_visible());
  EXPECT_EQ(p.screen().cursor_row(), 0);
}

// A VT100 has no colours and a user may want none (NO_COLOR): one colour, reverse video where the
// background is lighter than the foreground, bold for the bright foregrounds, and no colour SGR at
// all. MERU.HLP's title bar, black on light cyan, is reversed; its text, light grey on blue, is
// not.
TEST_F(TerminalKinds, OneColourWithReverseVideoAndBold) {
  std::ifstream help(VIDEZIZA_SOURCE_DIR "/MERU.HLP", std::ios::binary);
  ASSERT_TRUE(help.good());
  folder.write("MERU.HLP", std::string(std::istreambuf_iterator<char>(help), {}));
  const std::map<std::string, std::string> kinds[] = {
      {{"TERM", "vt100"}, {"COLORTERM", ""}},
      {{"NO_COLOR", "1"}},
      {{"TERM", "vt100"}, {"COLORTERM", ""}, {"NO_COLOR", "1"}},
  };
  for (const auto& env : kinds) {
    const std::string name = std::string(env.count("TERM") ? "vt100 " : "") + (env.count("NO_COLOR") ? "NO_COLOR" : "");
    PtyProgram p({"/Q"}, folder.path(), 25, 80, env);
    ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(0).find("Videziza") != std::string::npos; }))
        << name;
    const VtScreen& s = p.screen();
    const int title = static_cast<int>(s.row_text(0).find("Videziza"));
    EXPECT_TRUE(s.cell(0, title).reverse) << name;
    EXPECT_TRUE(s.cell(0, 0).reverse) << name << ": the bar's blanks too";
    EXPECT_TRUE(s.cell(24, 0).reverse) << name << ": the help bar, black on light grey";
    EXPECT_FALSE(s.cell(1, 1).reverse) << name;
    EXPECT_TRUE(s.cell(1, 1).bold) << name << ": the white frame of the first lines";
    EXPECT_FALSE(s.cell(6, 2).bold) << name << ": light grey text";
    EXPECT_FALSE(s.cell(6, 2).reverse) << name;
    EXPECT_NE(s.row_text(6).find("Videziza shows"), std::string::npos) << name;

    // The help panel and the save dialog, white on black: bold, readable.
    p.send("h");
    ASSERT_TRUE(p.wait_for([](const VtScreen& v) {
      for (int r = 0; r < 25; ++r)
        if (v.row_text(r).find("Press [ESC] to Exit.") != std::string::npos) return true;
      return false;
    })) << name;
    p.send("\x1b");
    p.settle(100);
    p.send("s");
    p.settle(150);
    p.send("\x1b");
    p.settle(100);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0) << name;
    for (const std::string& param : sgr_parameters(p.output()))
      EXPECT_TRUE(param.empty() || param == "0" || param == "1" || param == "5" || param == "7")
          << name << ": SGR " << param;
    EXPECT_NE(p.screen().row_text(0).find("Videziza - start it"), std::string::npos) << name;
  }
}

// A start-up message is written as whole lines, which a wider terminal wraps at its own width,
// never at the PC screen's 80 columns.
TEST_F(TerminalKinds, AStartUpMessageIsWrappedByTheTerminalAtItsOwnWidth) {
  const std::string name = "A_RATHER_LONG_FOLDER_NAME/ANOTHER_LONG_FOLDER/LONG.TXT";
  // No text (control bytes), so that no note on folding it follows the message.
  folder.write(name, "short\r\n" + std::string(120, '\x01') + "\r\n");
  PtyProgram p({name}, folder.path(), 25, 100);
  EXPECT_EQ(p.wait_exit(), 7);
  const std::string first = "Error: " + name + " is not an ASCII file or some lines are more than 100";
  EXPECT_EQ(p.screen().row_text(0), first.substr(0, 100));
  EXPECT_EQ(p.screen().row_text(1), first.substr(100));
  EXPECT_EQ(p.screen().row_text(2), "characters long. Ensure the specified file name is correct.");
  EXPECT_EQ(p.screen().cursor_row(), 3);
}

}  // namespace
}  // namespace vz::testing
