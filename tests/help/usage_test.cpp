#include "help/usage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/headless/headless.hpp"
#include "core/program.hpp"
#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

const std::string kRule(79, static_cast<char>(196));

const std::vector<std::string> kUsage = {
    kRule,
    " Larkspan for MS-DOS by Ostrevi",
    kRule,
    " This program can display both normal text files and specially formatted text",
    " files with colors.",
    "",
    " Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]",
    "   TEXTFILE.EXT - The name of the file you wish to display. This can be almost",
    "                  any file with plain text formatting.",
    "                  If no file is specified, MERU.HLP will be displayed and, if",
    "                  this also fails, the first text file found will be read.",
    "   /Q           - Quick Display Mode. This will disable the fancy screen fade",
    "                  effect to increase performance on slower computers.",
    "",
    " ",
    " ",
    "",
    kRule,
};

// The usage text as the console shows it: every line on its own row, in light grey on black.
TEST(Usage, WholeProgramPrintsTheTextFadesItInAndEndsWithZero) {
  struct Case {
    const char* command_line;
    int sleeps;
  };
  for (const Case& c : {Case{"/?", 43}, Case{"-?", 43}, Case{"/? /q", 0}}) {
    SCOPED_TRACE(c.command_line);
    testing::ProgramRun run;
    EXPECT_EQ(run.run(c.command_line), 0);
    std::vector<std::string> printed;
    for (const auto& [stream, text] : run.machine.console.log) {
      EXPECT_EQ(stream, ConsoleStream::output);
      printed.push_back(text);
    }
    EXPECT_EQ(printed, kUsage);
    const TextAdapter& screen = run.machine.video;
    for (int row = 0; row < 18; ++row) {
      std::string want = cp437::to_utf8(kUsage[static_cast<std::size_t>(row)]);
      want += std::string(static_cast<std::size_t>(80 - kUsage[static_cast<std::size_t>(row)].size()), ' ');
      EXPECT_EQ(testing::row_text(screen, row), want) << "row " << row;
      EXPECT_EQ(testing::row_attrs(screen, row), "07x80") << "row " << row;
    }
    EXPECT_EQ(screen.palette(7), (Rgb{42, 42, 42}));
    EXPECT_EQ(run.machine.stopwatch.sleeps, c.sleeps);
    EXPECT_EQ(run.machine.keyboard.polls() + run.machine.keyboard.waits(), 0);
  }
}

// The text is printed while entry 7 is black, then each of the 43 delay units follows one level.
TEST(Usage, GreyEntryRisesOneLevelPerDelayUnit) {
  HeadlessMachine machine{"."};
  std::vector<Rgb> levels;
  std::vector<std::size_t> lines_at_wait;
  machine.stopwatch.on_sleep = [&] {
    levels.push_back(machine.video.palette(7));
    lines_at_wait.push_back(machine.console.log.size());
  };
  Platform pc = machine.platform();
  Program p(pc);
  p.LOOPS = 100;

  INFO(p);

  std::vector<Rgb> want;
  for (std::uint8_t b = 0; b <= 42; ++b) want.push_back({b, b, b});
  EXPECT_EQ(levels, want);
  EXPECT_EQ(lines_at_wait, std::vector<std::size_t>(43, 18));
  EXPECT_EQ(machine.stopwatch.now, 43u * 5000u);
}

}  // namespace
}  // namespace vz
