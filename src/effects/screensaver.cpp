#include "effects/screensaver.hpp"

#include <array>
#include <cstdint>

#include "core/delay.hpp"
#include "core/program.hpp"
#include "effects/fade.hpp"
#include "screen/frames.hpp"

namespace vz {

namespace {

struct StarColour {
  int entry;
  std::uint8_t r, g, b;
};

// Dark grey, grey, white, pale yellow and pale cyan, in the palette entries of colours 1 to 5.
constexpr std::array<StarColour, 5> kStarColours{{
    {1, 25, 25, 25},
    {2, 40, 40, 40},
    {3, 63, 63, 63},
    {4, 63, 63, 40},
    {5, 40, 63, 63},
}};

// A star's stages, each cell picked moving it on by one: the blank, then the code page 437 glyphs
// small dot, dot, bullet, diamond, asterisk and sun, after which the cell is blank again.
constexpr std::array<std::uint8_t, 7> kStarStages{32, 250, 249, 7, 4, 42, 15};
constexpr std::uint8_t kBlank = kStarStages.front();
constexpr std::uint8_t kBrightStar = kStarStages.back();

// The stage that follows each character, 0 for a character that is no stage (the night sky's
// inner loop looks every pass up here).
constexpr std::array<std::uint8_t, 256> kNextStage = [] {
  std::array<std::uint8_t, 256> next{};
  for (std::size_t s = 0; s < kStarStages.size(); ++s) next[kStarStages[s]] = kStarStages[(s + 1) % kStarStages.size()];
  return next;
}();

// The night sky runs this many passes per delay unit, about what a PC of its time managed between
// two 5 ms ticks; it keeps the stars calm on a fast machine and leaves the processor idle between
// the bursts. The pacing is the platform's, so it holds in quick mode too.
constexpr int kPassesPerUnit = 100;

int random_below(Random& random, int n) {
  // The product is never negative, so cutting toward zero is the floor.
  return static_cast<int>(random.next() * n);
}

}  // namespace

void SSAVER(Program& p) {
  TextAdapter& screen = p.pc.video;
  const auto saved = screen.save_cells();

  FADE(p, 0);
  XCLS(screen, 0, 0);
  const int OLDBRD = screen.border_entry();  // OLDBRD: the border entry to give back at the end
  screen.set_border_entry(0);
  for (const auto& star : kStarColours) screen.set_palette(star.entry, star.r, star.g, star.b);

  const int cells = p.set.BBSP * p.set.BBZE;
  for (int i = 0; i < cells; ++i) screen.put_attr(i, static_cast<std::uint8_t>(1 + random_below(p.pc.random, 6)));

  Stopwatch& clock = p.pc.stopwatch;
  std::uint64_t deadline = clock.now_us();
  int passes = 0;
  while (!p.pc.keyboard.poll()) {
    const int i = random_below(p.pc.random, cells);
    const std::uint8_t ch = screen.cell(i).ch;
    const std::uint8_t next = kNextStage[ch];
    if (ch == kBlank) {
      // One blank cell in a thousand of those picked lights up.
      if (random_below(p.pc.random, 1000) == 1) screen.put_char(i, next);
    } else if (next != 0) {
      if (ch == kBrightStar) WAITLOOPS(p, 1);
      screen.put_char(i, next);
    }
    if (++passes == kPassesPerUnit) {
      passes = 0;
      deadline += kDelayUnitUs;
      const std::uint64_t now = clock.now_us();
      if (deadline > now)
        clock.sleep_until_us(deadline);
      else
        deadline = now;
    }
  }

  for (const auto& star : kStarColours) screen.set_palette(star.entry, 0, 0, 0);
  screen.set_border_entry(OLDBRD);
  screen.restore_cells(saved);
  FADE(p, 1);
}

}  // namespace vz
