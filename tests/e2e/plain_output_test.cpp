// The real program with standard output going to a pipe: plain UTF-8 lines, no terminal codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_program.hpp"
#include "run_without_terminal.hpp"

namespace vz::testing {
namespace {

TEST(PlainOutputOfTheProgram, DocumentAsUtf8LinesWithoutTerminalCodes) {
  TempFolder folder;
  // The bytes are code page 437 and must come out as the UTF-8 characters of their glyphs: 0x81
  // and 0xe1 as two German letters, 0xc4 as a horizontal line, 0x1b as a left arrow and 0x07 as a
  // bullet. So the erase sequence in the document stays plain text. The TITEL line and the colour
  // prefix "[14,1 " leave nothing in the output.
  folder.write("DOC.TXT",
               "TITEL=t\r\n[14,1 gr\x81\xe1"
               "e\r\n\xc4\xc4 \x1b[2J\x07\r\n");
  const Outcome r = run_without_terminal({"DOC.TXT"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "gr\u00fc\u00dfe\n\u2500\u2500 \u2190[2J\u2022\n");
  EXPECT_EQ(r.err, "");
}

TEST(PlainOutputOfTheProgram, StartupMessageOnTheErrorStreamWithCode7) {
  TempFolder folder;
  const Outcome r = run_without_terminal({"NOSUCH.TXT", "/Q"}, folder.path());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "NOSUCH.TXT\nError: File MERU.HLP was not found. Please ensure that all files were\n"
            "       extracted or specify a different file on the command line.\n");
}

TEST(PlainOutputOfTheProgram, UsageTextOnStandardOutputWithCode0) {
  TempFolder folder;
  const Outcome r = run_without_terminal({"/?"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  // The newlines on both sides pin the syntax line as a whole line within the longer text.
  EXPECT_NE(r.out.find("\n Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace vz::testing
