// Failures of the real program that must say so: output that cannot be written, a printer that
// stops taking bytes while the viewer runs in a terminal, and a save past the file-size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_program.hpp"
#include "run_without_terminal.hpp"

namespace vz::testing {
namespace {

std::string long_document() {
  std::string text;
  for (int n = 1; n <= 300; ++n) text += "Zeile " + std::to_string(n) + " " + std::string(70, 'x') + "\r\n";
  return text;
}

// A full disk is said, with status 1; a reader that has gone ends the program as it ends cat,
// silently by SIGPIPE (141 in a shell).
TEST(OutputThatCannotBeWritten, IsReportedWithANonZeroStatus) {
  TempFolder folder;
  folder.write("DOC.TXT", long_document());
  const struct {
    const char* sink;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {"full disk", {"DOC.TXT"}, 1, "videziza: cannot write the output: No space left on device\n"},
      {"full disk", {"/?"}, 1, "videziza: cannot write the output: No space left on device\n"},
      {"full disk", {"--help"}, 1, "videziza: cannot write the output: No space left on device\n"},
      {"closed pipe", {"DOC.TXT"}, 128 + SIGPIPE, ""},
      {"closed pipe", {"--version"}, 128 + SIGPIPE, ""},
  };
  for (const auto& c : cases) {
    int out_fd = -1;
    if (std::string(c.sink) == "full disk") {
      out_fd = ::open("/dev/full", O_WRONLY);
    } else {
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      ::close(fds[0]);
      out_fd = fds[1];
    }
    ASSERT_GE(out_fd, 0);
    const Outcome r = run_without_terminal(c.args, folder.path(), out_fd);
    ::close(out_fd);
    EXPECT_EQ(r.exit_code, c.code) << c.sink << " " << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.sink << " " << c.args[0];
  }
}

auto shows(const std::string& text) {
  return [text](const VtScreen& s) {
    for (int row = 0; row < s.rows(); ++row)
      if (s.row_text(row).find(text) != std::string::npos) return true;
    return false;
  };
}

// The printer is a FIFO whose reader has stopped: the pipe (4096 bytes) fills and the viewer
// waits on it, showing that it is sending, until Esc gives the print up.
TEST(PrintingInTheTerminal, EscWhileTheStalledPrinterWaitsGivesTheViewerBack) {
  TempFolder folder;
  folder.write("DOC.TXT", long_document());
  const std::string fifo = folder.path() + "/printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);

  PtyProgram p({"DOC.TXT", "/Q"}, folder.path(), 25, 80, {{"VIDEZIZA_PRINTER", fifo}});
  ASSERT_TRUE(p.wait_for(shows("Zeile 1 ")));
  p.send("p");
  ASSERT_TRUE(p.wait_for(shows("Ensure you printer is online.")));
  p.send("\r");
  ASSERT_TRUE(p.wait_for(shows("Printing...                   [Esc] Cancel")));
  p.send("\x1b");
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return !shows("Printing...")(s) && shows("Zeile 12 ")(s); }))
      << p.screen().row_text(13);
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  char buffer[8192];
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 4096) << "what the pipe held, and nothing after Esc";
  ::close(reader);
}

// Under `ulimit -f 40` (40 KiB) a save of a 100 KB document fails its write instead of ending the
// viewer: the dialog says so, no cut file is left, and the viewer goes on.
TEST(SavingInTheTerminal, PastTheFileSizeLimitSaysSoLeavesNoFileAndGoesOn) {
  TempFolder folder;
  std::string text;
  for (int n = 1; n <= 1000; ++n) {
    std::string line = "Zeile " + std::to_string(n) + " ";
    line.resize(98, 'x');
    text += line + "\r\n";
  }
  folder.write("BIG.TXT", text);
  PtyProgram p({"-c", "ulimit -f 40 && exec \"$0\" BIG.TXT /Q", VIDEZIZA_BINARY}, folder.path(), 25, 80, {},
               "/bin/bash");
  ASSERT_TRUE(p.wait_for(shows("Zeile 1 ")));
  p.send("s");
  ASSERT_TRUE(p.wait_for(shows("File Name:")));
  p.send("OUT.TXT\r");
  ASSERT_TRUE(p.wait_for(shows("Save failed. Press a key."))) << p.screen().row_text(12);
  EXPECT_FALSE(folder.exists("OUT.TXT"));
  p.send("x");
  ASSERT_TRUE(p.wait_for([](const VtScreen& s) { return !shows("Save failed")(s) && shows("Zeile 12 ")(s); }));
  p.send("\x1b");
  EXPECT_EQ(p.wait_exit(), 0);
  EXPECT_FALSE(folder.exists("OUT.TXT"));
}

}  // namespace
}  // namespace vz::testing
