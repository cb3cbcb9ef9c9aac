#include "effects/fade.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"

namespace vz {
namespace {

struct FadeFixture : ::testing::Test {
  HeadlessMachine machine{"."};
  Platform platform = machine.platform();
  Program p{platform};
  // The palette at every wait of the fade, so each of its steps can be read.
  std::vector<std::array<std::uint8_t, 192>> steps;

  void SetUp() override {
    machine.stopwatch.on_sleep = [this] { steps.push_back(machine.video.read_palette_block()); };
    p.LOOPS = 100;
    for (int n = 0; n < 64; ++n) {
      p.PAL(1, n, 2) = static_cast<std::uint8_t>(n);
      p.PAL(2, n, 2) = 63;
      p.PAL(3, n, 2) = static_cast<std::uint8_t>(63 - n);
    }
    // Entry 9 mixes full, zero and middle values. A block holds three bytes per entry, so its
    // components are at 27, 28 and 29, as 3 * 9 = 27.
    p.PAL(1, 9, 2) = 63;
    p.PAL(2, 9, 2) = 0;
    p.PAL(3, 9, 2) = 31;
  }
};

TEST_F(FadeFixture, FadeInRunsSixtyFourStepsFromBlackToSetTwo) {
  FADE(p, 1);
  ASSERT_EQ(steps.size(), 64U);
  for (auto v : steps.front()) EXPECT_EQ(v, 0);
  // Step 32 of entry 9 (63, 0, 31): 32 * 31 / 63 = 15.7 is truncated.
  EXPECT_EQ(steps[32][27], 32);
  EXPECT_EQ(steps[32][28], 0);
  EXPECT_EQ(steps[32][29], 15);
  // At step 1 only components of 63 are above 0.
  for (int i = 0; i < 192; ++i) {
    const int want = p.PAL(i % 3 + 1, i / 3, 2) == 63 ? 1 : 0;
    EXPECT_EQ(steps[1][static_cast<std::size_t>(i)], want) << i;
  }
  for (int n = 0; n < 64; ++n)
    EXPECT_EQ(machine.video.palette(n), (Rgb666{p.PAL(1, n, 2), p.PAL(2, n, 2), p.PAL(3, n, 2)})) << n;
}

TEST_F(FadeFixture, FadeOutStartsFromSetTwoAndAnyNonZeroTypeFadesIn) {
  FADE(p, 0);
  ASSERT_EQ(steps.size(), 64U);
  EXPECT_EQ(steps.front()[27], 63);
  // The last wait is followed by no further change to check in the steps, so the black end state
  // is read from the display.
  for (int n = 0; n < 64; ++n) EXPECT_EQ(machine.video.palette(n), Rgb666{}) << n;
  steps.clear();
  FADE(p, 0);  // a second fade-out flashes to full brightness first
  EXPECT_EQ(steps.front()[27], 63);
  for (const std::int16_t typ : {std::int16_t{5}, std::int16_t{-1}}) {
    steps.clear();
    FADE(p, typ);
    EXPECT_EQ(steps.front()[27], 0);
    EXPECT_EQ(machine.video.palette(9), (Rgb666{63, 0, 31}));
  }
}

// Without a delay unit no step is shown before the next: the fade ends where the slow one ends.
TEST_F(FadeFixture, QuickModeEndsWhereTheStepsEndWithoutWaiting) {
  p.LOOPS = 0;
  FADE(p, 1);
  EXPECT_TRUE(steps.empty());
  for (int n = 0; n < 64; ++n)
    EXPECT_EQ(machine.video.palette(n), (Rgb666{p.PAL(1, n, 2), p.PAL(2, n, 2), p.PAL(3, n, 2)})) << n;
  FADE(p, 0);
  EXPECT_TRUE(steps.empty());
  for (int n = 0; n < 64; ++n) EXPECT_EQ(machine.video.palette(n), Rgb666{}) << n;
}

}  // namespace
}  // namespace vz
