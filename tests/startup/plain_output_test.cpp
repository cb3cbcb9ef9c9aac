#include <gtest/gtest.h>

#include <string>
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

TEST(PlainOutput, DocumentIsWrittenWithoutHeaderAndPrefixesAndNeedsNoKey) {
  testing::ProgramRun run;
  run.folder.write("DOC.TXT", "TITEL=t\r\nFARBE=GELB\r\n\r\nfirst\r\n[14,1 coloured\r\n[14,1\r\n\tlast\r\n");
  PlainLog console;
  Platform platform{console,
                    run.machine.files,
                    run.machine.video,
                    run.machine.keyboard,
                    run.machine.printer,
                    run.machine.stopwatch,
                    run.machine.random};
  ASSERT_EQ(run_program(platform, "DOC.TXT /Q"), 0);
  using L = std::pair<ConsoleStream, std::string>;
  EXPECT_EQ(console.lines, (std::vector<L>{{ConsoleStream::output, "first"},
                                           {ConsoleStream::output, "coloured"},
                                           {ConsoleStream::output, ""},
                                           {ConsoleStream::output, "        last"}}));
}

TEST(PlainOutput, StartupMessagesGoToTheErrorStreamWithTheSameExitCode) {
  testing::ProgramRun run;
  PlainLog console;
  Platform platform{console,
                    run.machine.files,
                    run.machine.video,
                    run.machine.keyboard,
                    run.machine.printer,
                    run.machine.stopwatch,
                    run.machine.random};
  ASSERT_EQ(run_program(platform, "/Q"), 7);
  ASSERT_EQ(console.lines.size(), 3U);
  for (const auto& [stream, text] : console.lines) EXPECT_EQ(stream, ConsoleStream::error) << text;
  EXPECT_EQ(console.lines[0].second, "");
}

}  // namespace
}  // namespace vz
