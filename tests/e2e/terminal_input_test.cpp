// Keys, signals, answers to queries and command-line names, with the real program in a
// pseudo-terminal read back through libvterm (which answers queries as a terminal does).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

auto row_starts(int row, const std::string& text) {
  return [row, text](const VtScreen& s) { return s.row_text(row).rfind(text, 0) == 0; };
}

auto screen_holds(const std::string& text) {
  return [text](const VtScreen& s) {
    for (int r = 0; r < s.rows(); ++r)
      if (s.row_text(r).find(text) != std::string::npos) return true;
    return false;
  };
}

class TerminalInput : public ::testing::Test {
 protected:
  TempFolder folder;
};

// The cursor styles (DECSCUSR) the program sent, in order.
std::vector<std::string> cursor_styles(const std::string& out) {
  std::vector<std::string> styles;
  for (auto at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9') ++end;
    if (end > at + 2 && out.compare(end, 2, " q") == 0) styles.push_back(out.substr(at + 2, end - at - 2));
  }
  return styles;
}

TEST_F(TerminalInput, TheTerminalsCursorStyleIsGivenBack) {
  folder.write("DOC.TXT", "Text\r\n");
  struct Case {
    bool save_dialog;  // shows the PC's underline cursor while a name is typed
    bool answering;
    int shape_after;  // VTERM_PROP_CURSORSHAPE_* at the end
    std::vector<std::string> styles;
  };
  for (const Case& c : {
           Case{true, true, VTERM_PROP_CURSORSHAPE_BAR_LEFT, {"4", "6"}},
           // A terminal that never answers gets its default style back.
           Case{true, false, VTERM_PROP_CURSORSHAPE_BLOCK, {"4", "0"}},
           // Nothing changed the cursor style, so nothing is sent to give it back.
           Case{false, true, VTERM_PROP_CURSORSHAPE_BAR_LEFT, {}},
       }) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    p.set_answering(c.answering);
    p.scribble("\x1b[6 q");  // the user's own cursor: a steady bar
    ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
    if (c.save_dialog) {
      p.send("s");
      p.settle(200);
      p.send("\x1b");
      p.settle(200);
    }
    p.send("\x1b");
    ASSERT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(p.screen().cursor_shape(), c.shape_after) << c.save_dialog << c.answering;
    EXPECT_TRUE(p.screen().cursor_visible());
    EXPECT_EQ(cursor_styles(p.output()), c.styles) << c.save_dialog << c.answering;
  }
}

TEST_F(TerminalInput, AltXFromTheMetaFormAndMetaModeGivenBack) {
  folder.write("DOC.TXT", "Text\r\n");
  struct Case {
    const char* answer;  // the terminal's answer to the question about mode 1036
    bool reset_at_end;
  };
  for (const Case& c : {Case{"\x1b[?1036;2$y", true}, Case{"\x1b[?1036;1$y", false}, Case{"", true}}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"XTERM_VERSION", "XTerm(379)"}});
    p.set_answering(false);
    p.send(std::string(c.answer) + "\x1b[?1;2c");
    ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
    EXPECT_NE(p.output().find("\x1b[?1036$p"), std::string::npos) << "the earlier state is asked for";
    EXPECT_NE(p.output().find("\x1b[?1036h"), std::string::npos) << "Meta sends Esc";
    p.send("\x1bx");  // Alt+X as xterm sends it in that mode
    ASSERT_EQ(p.wait_exit(), 0) << "Alt+X ends the viewer";
    EXPECT_EQ(p.output().find("\x1b[?1036l") != std::string::npos, c.reset_at_end) << c.answer;
  }
}

// The answer about Meta mode comes in two parts, the first in the same read as the key that ends
// the viewer: the keyboard's one decoder holds that part at the end and joins the rest to it, so
// the Meta mode the user had set is kept.
TEST_F(TerminalInput, AnAnswerCutByTheEndingKeyIsTakenWhole) {
  folder.write("DOC.TXT", "Text\r\n");
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"XTERM_VERSION", "XTerm(379)"}});
  p.set_answering(false);
  ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
  ASSERT_NE(p.output().find("\x1b[?1036$p"), std::string::npos);
  p.send("\x1b[21~\x1b[?10");  // F10, and the answer begins
  ::usleep(20000);
  p.send("36;1$y\x1b[?1;2c");
  ASSERT_EQ(p.wait_exit(), 0);
  EXPECT_EQ(p.output().find("\x1b[?1036l"), std::string::npos) << "Meta mode was set before: it stays";
}

// Reads until the start's questions (DA1 is the last) have gone out, with no settling after them:
// what the test sends then is in the time the answers are awaited.
void wait_for_questions(PtyProgram& p) {
  for (int i = 0; i < 1000 && p.output().find("\x1b[c") == std::string::npos; ++i) p.settle(2);
  ASSERT_NE(p.output().find("\x1b[c"), std::string::npos) << "no questions";
}

// The answers arrive in parts, the first part an Esc or "Esc [", while they are awaited: a gap
// longer than the lone-Esc time-out after it makes no key of it (Esc would end the viewer,
// Alt+[ then "?" open the help panel).
TEST_F(TerminalInput, AnAnswerInPartsAtTheStartMakesNoKeys) {
  folder.write("DOC.TXT", "Text\r\n");
  for (const std::string first : {"\x1b", "\x1b["}) {
    PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
    p.set_answering(false);
    wait_for_questions(p);
    p.send(first);
    ::usleep(40000);
    p.send(std::string("\x1b[?1;2c").substr(first.size()));
    EXPECT_EQ(p.wait_exit(500), -1) << "the viewer ended";
    ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
    EXPECT_EQ(p.output().find("Press [P] to Print"), std::string::npos) << "the help panel was opened";
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
}

// The pixels display asks with the start's one set of questions and one DA1, and sees sixel in a
// long DA1 that arrives in two reads as in one.
TEST_F(TerminalInput, OneDeviceAttributesQuestionAndALongAnswerInPartsForThePixelsDisplay) {
  folder.write("DOC.TXT", "TITEL=Pictures wanted\r\nHILFE=Esc Exit\r\n\r\nsome text\r\n");
  std::string attributes = "\x1b[?65";
  while (attributes.size() < 280) attributes += ";1;2;6;9";
  attributes += ";4;22c";
  const std::string size = "\x1b[4;510;800t\x1b[6;17;8t";
  const std::string answers = size + attributes;
  for (const std::size_t cut : {answers.size(), size.size() + 260}) {
    PtyProgram p({"DOC.TXT", "/q"}, folder.path(), 30, 100, {{"VIDEZIZA_DISPLAY", "pixels"}});
    p.set_answering(false);
    wait_for_questions(p);
    p.send(answers.substr(0, cut));
    ::usleep(20000);
    p.send(answers.substr(cut));
    p.settle(600);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
    std::size_t questions = 0;
    for (auto at = p.output().find("\x1b[c"); at != std::string::npos; at = p.output().find("\x1b[c", at + 1))
      ++questions;
    EXPECT_EQ(questions, 1u);
    EXPECT_NE(p.output().find("\x1bP0;1;0q"), std::string::npos) << "no sixel image with the answer cut at " << cut;
  }
}

TEST_F(TerminalInput, InterruptAndQuitKeysEndTheProgramAndGiveTheTerminalBack) {
  folder.write("DOC.TXT", "Text\r\n");
  struct Case {
    const char* key;
    int status;
    bool quick;  // false: the key comes while the start is still calibrating and fading
  };
  for (const Case& c : {Case{"\x03", 130, true}, Case{"\x1c", 131, true}, Case{"\x03", 130, false}}) {
    PtyProgram p({"DOC.TXT", c.quick ? "/Q" : ""}, folder.path(), 25, 80);
    if (c.quick) {
      ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
    } else {
      // The first bytes (the session's questions) show that the terminal is in the program's hands.
      for (int i = 0; i < 100 && p.output().empty(); ++i) p.settle(10);
    }
    p.send(c.key);
    EXPECT_EQ(p.wait_exit(), c.status) << int(c.key[0]);
    EXPECT_TRUE(same_settings(p.current_termios(), p.initial_termios()));
    EXPECT_TRUE(p.screen().cursor_visible());
  }
}

TEST_F(TerminalInput, SuspendAndResumeUnderAShellWithJobControl) {
  folder.write("DOC.TXT", "Text\r\n");
  PtyProgram shell({"--norc", "--noprofile", "-i"}, folder.path(), 25, 80, {{"PS1", "$ "}}, "/bin/bash");
  ASSERT_TRUE(shell.wait_for(screen_holds("$")));
  shell.send(std::string(VIDEZIZA_BINARY) + " DOC.TXT /Q\r");
  ASSERT_TRUE(shell.wait_for(row_starts(0, "Text")));
  shell.send("\x1a");  // Ctrl+Z
  ASSERT_TRUE(shell.wait_for(screen_holds("Stopped"))) << "the shell took the terminal back";
  EXPECT_FALSE(shell.screen().row_text(0).rfind("Text", 0) == 0) << "the viewer's screen was cleared";
  shell.send("fg\r");
  ASSERT_TRUE(shell.wait_for(row_starts(0, "Text"))) << "the viewer drew its screen again";
  shell.send("\x1b");
  ASSERT_TRUE(shell.wait_for(screen_holds("$")));
  shell.send("echo status=$?\r");
  EXPECT_TRUE(shell.wait_for(screen_holds("status=0")));
  shell.send("exit\r");
  EXPECT_EQ(shell.wait_exit(), 0);
}

TEST_F(TerminalInput, AHangUpEndsTheScreensaver) {
  folder.write("DOC.TXT", "Text\r\n");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ::sigaction(SIGHUP, &ignore, &before);  // the program inherits the ignored hang-up, as under nohup
  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80);
  ::sigaction(SIGHUP, &before, nullptr);
  ASSERT_TRUE(p.wait_for(row_starts(0, "Text")));
  p.send(" ");
  p.wait_for([](const VtScreen&) { return false; }, 300);  // the screensaver runs
  p.hang_up();
  EXPECT_NE(p.wait_exit(3000), -1) << "still running after the hang-up";
}

TEST_F(TerminalInput, NamesFromTheCommandLine) {
  folder.write("MERU.HLP", "the help file\r\n");
  folder.write("\xc3\xa4pfel.txt", "Apfelkuchen\r\n");
  folder.write("docs/quarterly.txt", "Quartal\r\n");
  folder.write("docs/q1.txt", "Q1\r\n");
  struct Case {
    const char* argument;
    const char* shown;
  };
  for (const Case& c : {Case{"\xc3\x84PFEL.TXT", "Apfelkuchen"}, Case{"docs/quarterly.txt", "Quartal"},
                        Case{"DOCS/Q1.TXT", "Q1"}, Case{"\xe2\x82\xac.txt", "the help file"}}) {
    PtyProgram p({c.argument, "/Q"}, folder.path(), 25, 80);
    EXPECT_TRUE(p.wait_for(row_starts(0, c.shown))) << c.argument << ": " << p.screen().row_text(0);
    p.send("\x1b");
    EXPECT_EQ(p.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace vz::testing
