#include "help/usage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program.hpp"
#include "pc/cp437.hpp"
#include "platform/headless/headless.hpp"
#include "support/golden.hpp"
#include "support/harness.hpp"

namespace vz {
namespace {

// The usage text as the console shows it (tests/fixtures/usage_80x25.txt): every line on its own
// row, in light grey on black, each printed to standard output.
TEST(Usage, WholeProgramPrintsTheTextFadesItInAndEndsWithZero) {
  struct Case {
    const char* command_line;
    int sleeps;
  };
  for (const Case& c : {Case{"/?", 43}, Case{"-?", 43}, Case{"/? /q", 0}}) {
    SCOPED_TRACE(c.command_line);
    testing::ProgramRun run;
    EXPECT_EQ(run.run(c.command_line), 0);
    const TextAdapter& screen = run.machine.video;
    EXPECT_EQ(testing::compare_golden(testing::screen_text(screen), "usage_80x25.txt"), "");
    const auto& log = run.machine.console.log;
    ASSERT_EQ(log.size(), 18U);
    for (std::size_t row = 0; row < log.size(); ++row) {
      EXPECT_EQ(log[row].first, ConsoleStream::output);
      std::string want = cp437::to_utf8(log[row].second);
      want.resize(want.size() + 80 - log[row].second.size(), ' ');
      EXPECT_EQ(testing::row_text(screen, static_cast<int>(row)), want) << "row " << row;
    }
    EXPECT_EQ(screen.palette(7), (Rgb666{42, 42, 42}));
    EXPECT_EQ(run.machine.stopwatch.sleeps, c.sleeps);
    EXPECT_EQ(run.machine.keyboard.polls() + run.machine.keyboard.waits(), 0);
  }
}

// The text is printed while entry 7 is black, then each of the 43 delay units follows one level.
TEST(Usage, GreyEntryRisesOneLevelPerDelayUnit) {
  HeadlessMachine machine{"."};
  std::vector<Rgb666> levels;
  std::vector<std::size_t> lines_at_wait;
  machine.stopwatch.on_sleep = [&] {
    levels.push_back(machine.video.palette(7));
    lines_at_wait.push_back(machine.console.log.size());
  };
  std::vector<Rgb666> at_print;
  machine.console.on_print = [&](std::string_view) { at_print.push_back(machine.video.palette(7)); };
  Platform pc = machine.platform();
  Program p(pc);
  p.LOOPS = 100;

  INFO(p);

  std::vector<Rgb666> want;
  for (std::uint8_t b = 0; b <= 42; ++b) want.push_back({b, b, b});
  EXPECT_EQ(levels, want);
  EXPECT_EQ(at_print, std::vector<Rgb666>(18, Rgb666{}));
  EXPECT_EQ(lines_at_wait, std::vector<std::size_t>(43, 18));
  EXPECT_EQ(machine.stopwatch.now, 43u * 5000u);
}

}  // namespace
}  // namespace vz
