#include "core/delay.hpp"

#include <gtest/gtest.h>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"

namespace vz {
namespace {

struct CalibrationCase {
  std::uint64_t first_pass_us;
  std::uint64_t second_pass_us;
  std::uint16_t expected;
};

// Each pass reads the stopwatch twice: at its start and at its end.
TEST(Calibration, TwoPassesRaisedToTheNextWholeNumberAndKeptIn16Bits) {
  for (const auto& c : {
           CalibrationCase{5000, 5000, 1000},  // 1000 iterations take exactly 5 ms
           CalibrationCase{3000, 5000, 1667},  // 0.6 units: 1666.67 is raised, not rounded
           CalibrationCase{4500, 5000, 1112},  // 0.9 units: 1111.11 is raised, not rounded down
           CalibrationCase{5000, 4500, 1112},  // the second pass is raised as well
           CalibrationCase{1, 1, 65534},       // far too fast: the largest count the loop can finish
           CalibrationCase{0, 0, 65534},       // nothing measurable
           CalibrationCase{5'000'000'000ULL, 5'000'000'000ULL, 1},  // absurdly slow: at least one
           CalibrationCase{10000, 2500, 1000},                      // 500 after the first pass, then 500 / 0.5
       }) {
    ManualStopwatch clock;
    clock.advance_on_read = {0, c.first_pass_us, 0, c.second_pass_us};
    EXPECT_EQ(calibrate_delay(clock, 1000), c.expected) << c.first_pass_us << " then " << c.second_pass_us;
  }
}

TEST(Waitloops, WaitsFiveMillisecondsPerUnitAndNothingInQuickMode) {
  HeadlessMachine machine(".");
  Platform platform = machine.platform();
  Program p(platform);
  p.LOOPS = 0;
  WAITLOOPS(p, 5);
  EXPECT_EQ(machine.stopwatch.sleeps, 0);
  p.LOOPS = 1234;
  WAITLOOPS(p, 0);
  EXPECT_EQ(machine.stopwatch.sleeps, 0);
  WAITLOOPS(p, 5);
  EXPECT_EQ(machine.stopwatch.slept_us, 25000U);
}

}  // namespace
}  // namespace vz
