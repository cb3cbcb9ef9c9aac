#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "startup/startup.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

// A console that is plain text, as when standard output is not a terminal.
class PlainLog final : public Console {
 public:
  void clear() override {}
  void set_colours(int, int) override {}
  void print_line(std::string_view text, ConsoleStream stream) override {
    lines.emplace_back(stream, std::string(text));
  }
  bool is_screen() const override { return false; }
  std::vector<std::pair<ConsoleStream, std::string>> lines;
};

// Runs the program on the test machine with the plain console in place of its screen.
int run_plain(testing::ProgramRun& run, PlainLog& console, std::string_view command_line) {
  Platform platform{console,
                    run.machine.files,
                    run.machine.video,
                    run.machine.keyboard,
                    run.machine.printer,
                    run.machine.stopwatch,
                    run.machine.random};
  return run_program(platform, command_line);
}

TEST(PlainOutput, DocumentIsWrittenWithoutHeaderAndPrefixesAndNeedsNoKey) {
  testing::ProgramRun run;
  run.folder.write("DOC.TXT", "TITEL=t\r\nFARBE=GELB\r\n\r\nfirst\r\n[14,1 coloured\r\n[14,1\r\n\tlast\r\n");
  PlainLog console;
  ASSERT_EQ(run_plain(run, console, "DOC.TXT /Q"), 0);
  using L = std::pair<ConsoleStream, std::string>;
  EXPECT_EQ(console.lines, (std::vector<L>{{ConsoleStream::output, "first"},
                                           {ConsoleStream::output, "coloured"},
                                           {ConsoleStream::output, ""},
                                           {ConsoleStream::output, "        last"}}));
}

TEST(PlainOutput, StartupMessagesGoToTheErrorStreamWithTheSameExitCode) {
  testing::ProgramRun run;
  PlainLog console;
  ASSERT_EQ(run_plain(run, console, "/Q"), 7);
  ASSERT_EQ(console.lines.size(), 3U);
  for (const auto& [stream, text] : console.lines) EXPECT_EQ(stream, ConsoleStream::error) << text;
  EXPECT_EQ(console.lines[0].second, "");
}

// Without a screen the notes come before the document, so that a reader that stops early
// (`| head`) still has them; with a screen they wait for the program's entry.
TEST(PlainOutput, NotesComeBeforeTheDocument) {
  testing::ProgramRun run;
  run.folder.write("MERU.HLP", "help\r\n");
  PlainLog console;
  ASSERT_EQ(run_plain(run, console, "GONE.TXT /Q"), 0);
  using L = std::pair<ConsoleStream, std::string>;
  EXPECT_EQ(console.lines,
            (std::vector<L>{{ConsoleStream::error, "videziza: GONE.TXT was not found; shown instead: MERU.HLP"},
                            {ConsoleStream::output, "help"}}));
  EXPECT_TRUE(run.machine.files.take_notes().empty());

  testing::ProgramRun on_screen;
  on_screen.folder.write("MERU.HLP", "help\r\n");
  on_screen.key(ordinary_key(27));
  ASSERT_EQ(on_screen.run("GONE.TXT /Q"), 0);
  EXPECT_TRUE(on_screen.machine.console.log.empty());
  EXPECT_EQ(on_screen.machine.files.take_notes(),
            std::vector<std::string>{"GONE.TXT was not found; shown instead: MERU.HLP"});
}

}  // namespace
}  // namespace vz
