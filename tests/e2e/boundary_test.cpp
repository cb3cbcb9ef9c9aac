// The real program where it meets Linux: names and switches as a shell passes them, the document
// on standard input, and the notes on standard error about what was shown in place of what was
// asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_program.hpp"
#include "run_without_terminal.hpp"

namespace vz::testing {
namespace {

const std::string kLoadError =
    " is not an ASCII file or some lines are more than 100\n"
    "characters long. Ensure the specified file name is correct.\n";

std::string numbered_lines(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "L" + std::to_string(n) + "\r\n";
  return text;
}

// A pipe already holding the bytes and closed at its writing end; the reading end is returned.
int pipe_holding(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE() << "pipe full";
  ::close(fds[1]);
  return fds[0];
}

TEST(NamesFromTheShell, TheSwitchFirstAndABlankInsideAName) {
  TempFolder folder;
  folder.write("my notes.txt", "notes\r\n");
  folder.write("README", "no dot\r\n");
  const Outcome first = run_without_terminal({"/Q", "my notes.txt"}, folder.path());
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, "notes\n");
  EXPECT_EQ(first.err, "");
  const Outcome no_dot = run_without_terminal({"readme", "/q"}, folder.path());
  EXPECT_EQ(no_dot.out, "no dot\n");
}

TEST(NamesFromTheShell, HelpVersionAndUnknownOptions) {
  TempFolder folder;
  const Outcome help = run_without_terminal({"--help"}, folder.path());
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: videziza [FILE] [/Q]", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("VIDEZIZA_DISPLAY"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome version = run_without_terminal({"--version"}, folder.path());
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("videziza ", 0), 0u);
  const Outcome bad = run_without_terminal({"--verbose"}, folder.path());
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "videziza: unknown option --verbose (videziza --help lists what there is)\n");
}

TEST(StandardInput, IsTheDocumentFromAPipeOrAFile) {
  TempFolder folder;
  folder.write("MERU.HLP", "help\r\n");
  folder.write("DOC.TXT", "TITEL=t\r\nfrom a file\r\n");
  // No name while standard input is a pipe; "-" whatever it is.
  const Outcome piped = run_without_terminal({"/q"}, folder.path(), -1, pipe_holding("TITEL=t\r\npiped\r\n"));
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.out, "piped\n");
  EXPECT_EQ(piped.err, "");
  const int file = ::open((folder / "DOC.TXT").c_str(), O_RDONLY);
  const Outcome redirected = run_without_terminal({}, folder.path(), -1, file);
  EXPECT_EQ(redirected.out, "from a file\n");
  const Outcome dash = run_without_terminal({"-"}, folder.path(), -1, ::open((folder / "DOC.TXT").c_str(), O_RDONLY));
  EXPECT_EQ(dash.out, "from a file\n");
  ::close(file);
  // /dev/null is no document: the help file is shown.
  EXPECT_EQ(run_without_terminal({}, folder.path()).out, "help\n");
  // The same loading rules, and the name "-" in the messages.
  const Outcome wide = run_without_terminal({"-"}, folder.path(), -1, pipe_holding(std::string(101, 'x')));
  EXPECT_EQ(wide.exit_code, 7);
  EXPECT_EQ(wide.err, "Error: -" + kLoadError +
                          "videziza: - has a line longer than 100 characters (line 1); fold the lines on the way: ... "
                          "| fold -w 100 | videziza\n");
  // Line feeds alone end lines in a pipe, the output of a Linux program; a file on standard input
  // keeps the DOS rule, and its note shows the pipe.
  std::string unix_text;
  for (int n = 1; n <= 30; ++n) unix_text += "line " + std::to_string(n) + "\n";
  folder.write("UNIX.TXT", unix_text);
  const Outcome unix_piped = run_without_terminal({}, folder.path(), -1, pipe_holding(unix_text));
  EXPECT_EQ(unix_piped.exit_code, 0);
  EXPECT_EQ(unix_piped.out.substr(0, 14), "line 1\nline 2\n");
  const int unix_file = ::open((folder / "UNIX.TXT").c_str(), O_RDONLY);
  const Outcome unix_redirected = run_without_terminal({}, folder.path(), -1, unix_file);
  ::close(unix_file);
  EXPECT_EQ(unix_redirected.exit_code, 7);
  EXPECT_EQ(unix_redirected.err, "Error: -" + kLoadError +
                                     "videziza: - has line feeds alone as line ends, which end lines only in a pipe: "
                                     "cat FILE | videziza\n");
}

// Keys come from the terminal while the document comes through a pipe; a pipe that sends
// nothing yet leaves Ctrl+C working.
TEST(StandardInput, KeysComeFromTheTerminal) {
  TempFolder folder;
  const std::string viewer = VIDEZIZA_BINARY;
  PtyProgram piped({"-c", "printf 'through a pipe\\r\\n' | " + viewer + " /q"}, folder.path(), 25, 80, {}, "/bin/sh");
  ASSERT_TRUE(piped.wait_for([](const VtScreen& s) { return s.row_text(0).find("through a pipe") == 0; }));
  piped.send("\x1b");
  EXPECT_EQ(piped.wait_exit(), 0);

  PtyProgram slow({"-c", "sleep 30 | " + viewer + " /q"}, folder.path(), 25, 80, {}, "/bin/sh");
  slow.settle(300);
  slow.send("\x03");
  EXPECT_EQ(slow.wait_exit(), 128 + SIGINT);
  EXPECT_TRUE(same_settings(slow.initial_termios(), slow.current_termios()));
}

// Keys typed while a slow pipe is still sending are kept for the first page: the help key opens
// the panel once the document is shown, and Esc then ends the viewer at once.
TEST(StandardInput, KeysTypedWhileThePipeSendsAreKept) {
  TempFolder folder;
  const std::string viewer = VIDEZIZA_BINARY;
  const std::string slow_pipe = "(printf 'first\\r\\n'; sleep 1; printf 'second\\r\\n') | " + viewer + " /q";
  PtyProgram help({"-c", slow_pipe}, folder.path(), 25, 80, {}, "/bin/sh");
  help.settle(200);
  help.send("h");
  ASSERT_TRUE(help.wait_for([](const VtScreen& s) { return s.row_text(0).find("first") == 0; }));
  EXPECT_TRUE(help.wait_for([](const VtScreen& s) {
    for (int row = 0; row < 25; ++row)
      if (s.row_text(row).find("Press [P] to Print") != std::string::npos) return true;
    return false;
  })) << help.settle();
  help.send("\x1b");
  help.send("\x1b");
  EXPECT_EQ(help.wait_exit(), 0);

  PtyProgram leave({"-c", slow_pipe}, folder.path(), 25, 80, {}, "/bin/sh");
  leave.settle(200);
  leave.send("\x1b");
  EXPECT_EQ(leave.wait_exit(3000), 0);
}

// One line on standard error for each thing done in place of what was asked; the exit codes stay.
TEST(NotesAfterTheEnd, SayWhatWasShownInPlaceOfWhatWasAsked) {
  TempFolder folder;
  folder.write("meru.hlp", "help\r\n");
  folder.write("LONG.TXT", numbered_lines(1500));
  std::string unix_text;
  for (int n = 1; n <= 40; ++n) unix_text += "line " + std::to_string(n) + " of a text written with line feeds alone\n";
  folder.write("unix notes.txt", unix_text);
  const struct {
    std::vector<std::string> args;
    int in_fd;
    int code;
    std::string err;
  } cases[] = {
      {{"nosuch.txt"}, -1, 0, "videziza: nosuch.txt was not found; shown instead: meru.hlp\n"},
      {{"\xE2\x82\xAC.txt"}, -1, 0, "videziza: \xE2\x82\xAC.txt was not found; shown instead: meru.hlp\n"},
      {{"/proc/self/mem"}, -1, 0, "videziza: /proc/self/mem cannot be read (Input/output error); shown empty\n"},
      {{"long.txt"}, -1, 0, "videziza: long.txt has 1500 lines; shown: the first 1000\n"},
      {{"-"}, pipe_holding(numbered_lines(1500)), 0, "videziza: - has more than 1000 lines; shown: the first 1000\n"},
      {{"-"}, pipe_holding(unix_text), 0, ""},
      {{"-"},
       pipe_holding("short\n" + std::string(120, 'x') + "\n"),
       7,
       "Error: -" + kLoadError +
           "videziza: - has a line longer than 100 characters (line 2); fold the lines on the way: ... | fold "
           "-w 100 | videziza\n"},
      {{"unix notes.txt"},
       -1,
       7,
       "Error: UNIX NOTES.TXT" + kLoadError +
           "videziza: unix notes.txt has line feeds alone as line ends, which end lines only in a pipe: cat "
           "'unix notes.txt' | videziza\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = run_without_terminal(c.args, folder.path(), -1, c.in_fd);
    if (c.in_fd >= 0) ::close(c.in_fd);
    EXPECT_EQ(r.exit_code, c.code) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// In a terminal the note comes after the viewer has left the screen, below what it left there.
TEST(NotesAfterTheEnd, FollowTheViewerInATerminal) {
  TempFolder folder;
  folder.write("MERU.HLP", "ENDE=bye\r\nhelp\r\n");
  PtyProgram p({"nosuch.txt", "/q"}, folder.path(), 25, 80);
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return s.row_text(0).find("help") == 0; }));
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  p.settle();
  const std::string& out = p.output();
  const auto note = out.find("videziza: nosuch.txt was not found; shown instead: MERU.HLP");
  ASSERT_NE(note, std::string::npos) << out;
  EXPECT_LT(out.find("bye"), note);
  EXPECT_LT(out.rfind("\x1b[?1049l"), note);
}

}  // namespace
}  // namespace vz::testing
