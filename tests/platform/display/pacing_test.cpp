// The pace of pictures: a fade of the palette (64 steps of 5 ms, as the program's fades take) is
// drawn in a few whole pictures, while other changes come at up to 60 a second.
#include <gtest/gtest.h>

#include "platform/display/display_life.hpp"

namespace vz::display {
namespace {

// Pictures drawn for changes every step_us for steps steps, the last one at once (a key wait).
int pictures(bool palette_changes, std::uint64_t step_us, int steps) {
  Pacing pacing;
  pacing.drawn(0, false);  // the screen before the change
  int drawn = 0;
  std::uint64_t now = 0;
  for (int step = 1; step <= steps; ++step) {
    now += step_us;
    if (pacing.due(now, palette_changes) == 0 || step == steps) {
      pacing.drawn(now, palette_changes);
      ++drawn;
    }
  }
  return drawn;
}

TEST(Pacing, AFadeTakesAtMostEightPicturesWhileOtherChangesComeAtSixtyASecond) {
  EXPECT_LE(pictures(true, 5'000, 64), 8);
  EXPECT_GE(pictures(true, 5'000, 64), 4);
  // The grey fade-in of console text: 43 steps.
  EXPECT_LE(pictures(true, 5'000, 43), 8);
  // A second of steps that change cells, not the palette: up to 60 pictures (steps of 5 ms give
  // one every 20 ms).
  EXPECT_GE(pictures(false, 5'000, 200), 50);
  EXPECT_LE(pictures(false, 5'000, 200), 61);
}

TEST(Pacing, SaysWhenTheHeldBackPictureIsDue) {
  Pacing pacing;
  EXPECT_EQ(pacing.due(5, true), 0u);  // nothing drawn yet
  pacing.drawn(1'000'000, true);
  EXPECT_EQ(pacing.due(1'010'000, false), 1'000'000 + Pacing::kFrameIntervalUs);
  EXPECT_EQ(pacing.due(1'020'000, false), 0u);
  EXPECT_EQ(pacing.due(1'020'000, true), 1'000'000 + Pacing::kPaletteIntervalUs);
  EXPECT_EQ(pacing.due(1'060'000, true), 0u);
}

}  // namespace
}  // namespace vz::display
