// The pace of pictures when a picture is slow to make: a fade still takes a few whole pictures.
#include <gtest/gtest.h>

#include <string>

#include "pc/fonts.hpp"
#include "pc/text_adapter.hpp"
#include "platform/display/display_life.hpp"

namespace vz::display {
namespace {

// A screen whose every picture takes draw_us on the clock (a picture scaled for a terminal of
// thousands of pixels) and that paces the palette, as the pixels display does.
struct SlowScreen final : Screen {
  std::uint64_t& now;
  std::uint64_t draw_us;
  int pictures = 0;
  SlowScreen(std::uint64_t& clock, std::uint64_t picture_us) : now(clock), draw_us(picture_us) {}
  bool take_redraw(std::uint64_t /*now_us*/) override { return false; }
  bool paces_palette() const override { return true; }
  bool waits_for_something_shown() const override { return false; }
  bool begin_viewing() override { return true; }
  void draw(std::uint64_t /*now_us*/) override {
    ++pictures;
    now += draw_us;
  }
  void end(std::span<const std::string> /*final_lines*/) override {}
};

// A fade of 64 steps 5 ms apart, presented at each step's sleep: the pictures drawn.
int fade_pictures(std::uint64_t picture_us) {
  TextAdapter video{synthetic_fonts()};
  std::uint64_t now = 1'000'000;
  SlowScreen screen(now, picture_us);
  DisplayLife life(video, screen, [&now] { return now; });
  video.put(0, 'A', 0x07);
  life.present_now();
  const int before = screen.pictures;
  for (int step = 1; step <= 64; ++step) {
    video.set_palette(7, static_cast<std::uint8_t>(step % 64), 0, 0);
    now += 5'000;
    life.present(now);
  }
  return screen.pictures - before;
}

TEST(DisplayPace, AFadeTakesAFewPicturesEvenWhenEachIsSlow) {
  for (const std::uint64_t picture_us : {std::uint64_t{1'000}, std::uint64_t{100'000}, std::uint64_t{1'000'000}}) {
    const int pictures = fade_pictures(picture_us);
    EXPECT_LE(pictures, 8) << picture_us << " us a picture";
    EXPECT_GE(pictures, 1) << picture_us << " us a picture";
  }
}

}  // namespace
}  // namespace vz::display
