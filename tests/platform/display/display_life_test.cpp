// The life every display shares, shown on the headless display: when frames are drawn, when the
// viewing starts, what a redraw and a close button do, and the end.
#include "platform/display/display_life.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/key.hpp"
#include "pc/pc_keys.hpp"
#include "platform/headless/headless.hpp"
#include "platform/headless/headless_display.hpp"
#include "startup/startup.hpp"
#include "support/harness.hpp"

namespace vz::display {
namespace {

struct Life {
  TextAdapter video{synthetic_fonts()};
  HeadlessScreen screen{video};
  std::uint64_t now = 1'000'000;
  DisplayLife life{video, screen, [this] { return now; }};

  void show_a() { video.put(0, 'A', 0x07); }
};

TEST(DisplayLife, TheViewingStartsWithTheFirstFrameThatShowsAnything) {
  Life t;
  t.life.present_now();
  t.video.put(0, 'A', 0x00);  // black on black
  t.life.present_now();
  EXPECT_EQ(t.screen.viewings, 0);
  EXPECT_TRUE(t.screen.frames.empty());
  t.show_a();
  t.life.present_now();
  EXPECT_EQ(t.screen.viewings, 1);
  ASSERT_EQ(t.screen.frames.size(), 1u);
  EXPECT_EQ(t.screen.top_row.substr(0, 1), "A");
  t.video.put(1, 'B', 0x07);
  t.life.present_now();
  EXPECT_EQ(t.screen.viewings, 1);
  EXPECT_EQ(t.screen.frames.size(), 2u);
}

TEST(DisplayLife, FramesComeAtMostSixtyASecondButAtOnceBeforeAKeyWaitAndAfterARedraw) {
  Life t;
  t.show_a();
  EXPECT_EQ(t.life.present(t.now), 0u);
  ASSERT_EQ(t.screen.frames.size(), 1u);
  const std::uint64_t first = t.now;
  // Nothing changed: nothing drawn, nothing held back.
  EXPECT_EQ(t.life.present(first + 100'000), 0u);
  t.now = first + 100'000;
  t.video.put(1, 'B', 0x07);
  EXPECT_EQ(t.life.present(t.now), 0u);
  EXPECT_EQ(t.screen.frames.size(), 2u);
  // A change 5 ms after a frame is held back until the frame interval has passed.
  t.video.put(2, 'C', 0x07);
  EXPECT_EQ(t.life.present(t.now + 5'000), t.now + Pacing::kFrameIntervalUs);
  EXPECT_EQ(t.screen.frames.size(), 2u);
  EXPECT_EQ(t.life.present(t.now + Pacing::kFrameIntervalUs), 0u);
  EXPECT_EQ(t.screen.frames.size(), 3u);
  // Before a key wait the change shows at once, and a resize redraws what has not changed.
  t.now += Pacing::kFrameIntervalUs + 1;
  t.video.put(3, 'D', 0x07);
  t.life.present_now();
  EXPECT_EQ(t.screen.frames.size(), 4u);
  t.screen.redraw_asked = true;
  EXPECT_EQ(t.life.present(t.now + 1), 0u);
  EXPECT_EQ(t.screen.frames.size(), 5u);
  t.life.present_now();
  EXPECT_EQ(t.screen.frames.size(), 5u);
}

TEST(DisplayLife, ACloseButtonEndsThePresentingAndTheEndComesOnce) {
  Life t;
  t.show_a();
  t.life.present_now();
  t.screen.end_asked = true;
  EXPECT_THROW(t.life.present(t.now + 100'000), EndRequested);
  EXPECT_THROW(t.life.present_now(), EndRequested);
  t.life.finish();
  t.life.finish();
  EXPECT_EQ(t.screen.ends, 1);
  ASSERT_FALSE(t.screen.final_text.empty());
  EXPECT_EQ(t.screen.final_text[0], "A");
  // After the end nothing is presented any more, and nothing asks to end again.
  EXPECT_EQ(t.life.present(t.now + 200'000), 0u);
  EXPECT_NO_THROW(t.life.present_now());
}

// The whole program on the headless machine: each key wait shows the screen, and a close button
// pressed while the program waits ends it at its next presentation.
TEST(DisplayLife, TheHeadlessMachinePresentsAtKeyWaits) {
  testing::ProgramRun run;
  run.folder.write("A.TXT", testing::dos_text({"First line of A", "Second"}));
  std::vector<std::string> shown_at_wait;
  run.machine.keyboard.on_wait = [&](const TextAdapter&) { shown_at_wait.push_back(run.machine.screen.top_row); };
  run.key(ordinary_key(pc::code::esc));
  EXPECT_EQ(run.run("A.TXT /Q"), 0);
  ASSERT_FALSE(shown_at_wait.empty());
  EXPECT_NE(shown_at_wait[0].find("First line of A"), std::string::npos) << shown_at_wait[0];
  EXPECT_EQ(run.machine.screen.viewings, 1);

  testing::ProgramRun closed;
  closed.folder.write("A.TXT", testing::dos_text({"First line of A"}));
  closed.machine.keyboard.on_wait = [&](const TextAdapter&) { closed.machine.screen.end_asked = true; };
  closed.key(ordinary_key(pc::code::space));
  Platform platform = closed.machine.platform();
  EXPECT_THROW(run_program(platform, read_command_line("A.TXT")), EndRequested);
}

}  // namespace
}  // namespace vz::display
