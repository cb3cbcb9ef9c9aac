#include "effects/screensaver.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/program.hpp"
#include "platform/headless/headless.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"

namespace vz {
namespace {

// A keyboard that calls a hook at every poll and delivers one key at a chosen poll.
class WatchedKeyboard final : public Keyboard {
 public:
  std::optional<Key> poll() override {
    ++polls;
    if (on_poll) on_poll();
    if (polls == key_at_poll) return key;
    return std::nullopt;
  }
  Key wait() override { throw ScriptExhausted(); }

  std::function<void()> on_poll;
  int key_at_poll = 1;
  Key key = ordinary_key(' ');
  int polls = 0;
};

// Random numbers from a list, for following one cell through its stages.
class ListedRandom final : public Random {
 public:
  double next() override {
    if (values.empty()) {
      ADD_FAILURE() << "more random numbers asked for than listed";
      return 0.5;
    }
    const double r = values.front();
    values.pop_front();
    return r;
  }
  std::deque<double> values;
};

struct SkyFixture : ::testing::Test {
  HeadlessMachine machine{"."};
  WatchedKeyboard keyboard;
  ManualStopwatch& clock = machine.stopwatch;
  ListedRandom listed;
  Random* random = &machine.random;

  // A document screen with bars in their own colours, a border, and PAL set 2 on the display.
  void show_document(Program& p, int columns, std::int16_t rows) {
    machine.video.set_mode(columns);
    std::vector<std::uint8_t> glyphs(256 * static_cast<std::size_t>(400 / rows));
    machine.video.load_font(400 / rows, glyphs);
    p.set.BBSP = static_cast<std::int16_t>(columns);
    p.set.BBZE = rows;
    p.LOOPS = 100;
    const auto block = machine.video.read_palette_block();
    for (int c = 0; c < 64; ++c)
      for (int k = 1; k <= 3; ++k) p.PAL(k, c, 2) = block[static_cast<std::size_t>(3 * c + k - 1)];
    XCLS(machine.video, 7, 1);
    XPRINT(machine.video, 0, 7, 1, 1, std::string(static_cast<std::size_t>(columns), ' '));
    XPRINT2(machine.video, 1, 2, "Handbuch");
    XPRINT(machine.video, 14, 1, 3, 5, "Stars * and dots \xFA\xF9 in the text");
    XPRINT(machine.video, 0, 7, rows, columns - 3, "42%");
    machine.video.set_border_entry(9);
  }

  Platform platform() {
    return Platform{machine.console, machine.files, machine.video, keyboard, machine.printer, clock, *random};
  }
};

TEST_F(SkyFixture, WaitingExtendedKeyEndsAtTheFirstTestAndEverythingIsRestored) {
  Platform pc = platform();
  Program p(pc);
  show_document(p, 80, 25);
  const auto cells = machine.video.save_cells();
  const auto palette = machine.video.read_palette_block();
  keyboard.key = extended_key(72);
  keyboard.key_at_poll = 1;
  bool black_sky = false;
  keyboard.on_poll = [&] {
    black_sky = true;
    for (int i = 0; i < machine.video.cell_count(); ++i)
      if (machine.video.cell(i).ch != 32 || machine.video.cell(i).attr < 1 || machine.video.cell(i).attr > 6)
        black_sky = false;
    black_sky = black_sky && machine.video.border_entry() == 0;
  };

  SSAVER(p);

  EXPECT_EQ(keyboard.polls, 1);
  EXPECT_TRUE(black_sky);
  EXPECT_EQ(machine.video.save_cells(), cells);
  EXPECT_EQ(machine.video.read_palette_block(), palette);
  EXPECT_EQ(machine.video.border_entry(), 9);
}

// The document and its border are back before the fade-in starts, so they rise from black
// together; while the sky shows, the star colours are in entries 1 to 5.
TEST_F(SkyFixture, TheDocumentIsBackBeforeItFadesIn) {
  Platform pc = platform();
  Program p(pc);
  show_document(p, 80, 25);
  const auto cells = machine.video.save_cells();
  keyboard.key = ordinary_key('x');
  keyboard.key_at_poll = 3;
  std::vector<Rgb666> stars_at_poll;
  keyboard.on_poll = [&] {
    for (int entry = 1; entry <= 5; ++entry) stars_at_poll.push_back(machine.video.palette(entry));
  };
  int sleeps = 0;
  clock.on_sleep = [&] {
    ++sleeps;
    EXPECT_EQ(machine.video.save_cells(), cells) << "sleep " << sleeps;
    EXPECT_EQ(machine.video.border_entry(), 9) << "sleep " << sleeps;
  };

  SSAVER(p);

  EXPECT_EQ(sleeps, 128);
  ASSERT_EQ(stars_at_poll.size(), 15U);
  const std::vector<Rgb666> stars{{25, 25, 25}, {40, 40, 40}, {63, 63, 63}, {63, 63, 40}, {40, 63, 63}};
  for (std::size_t i = 0; i < stars_at_poll.size(); ++i) EXPECT_EQ(stars_at_poll[i], stars[i % 5]) << i;
}

// One cell followed through a whole star's life, with the random numbers listed: the sky is laid
// out as described, a blank is born only when the second number gives 1, and the bright star waits
// one delay unit before it goes out.
TEST_F(SkyFixture, OneStarGoesThroughEveryStage) {
  random = &listed;
  Platform pc = platform();
  Program p(pc);
  show_document(p, 40, 12);
  const int cells = 40 * 12;
  for (int i = 0; i < cells; ++i) listed.values.push_back((i % 6) / 6.0 + 0.01);
  const double cell0 = 0.0;
  for (double birth : {0.0005, 0.0015}) listed.values.insert(listed.values.end(), {cell0, birth});
  for (int stage = 0; stage < 6; ++stage) listed.values.push_back(cell0);
  listed.values.insert(listed.values.end(), {cell0, 0.9999, 1.0 - 1e-9, 0.5});

  std::vector<std::string> events;
  keyboard.key_at_poll = 11;
  keyboard.on_poll = [&] {
    if (keyboard.polls == 1) {
      for (int i = 0; i < cells; ++i) {
        ASSERT_EQ(machine.video.cell(i), (Cell{32, static_cast<std::uint8_t>(1 + i % 6)})) << i;
      }
      EXPECT_EQ(machine.video.palette(1), (Rgb666{25, 25, 25}));
      EXPECT_EQ(machine.video.palette(2), (Rgb666{40, 40, 40}));
      EXPECT_EQ(machine.video.palette(3), (Rgb666{63, 63, 63}));
      EXPECT_EQ(machine.video.palette(4), (Rgb666{63, 63, 40}));
      EXPECT_EQ(machine.video.palette(5), (Rgb666{40, 63, 63}));
      EXPECT_EQ(machine.video.palette(7), (Rgb666{0, 0, 0}));
      EXPECT_EQ(machine.video.palette(20), (Rgb666{0, 0, 0}));
    }
    events.push_back("poll " + std::to_string(machine.video.cell(0).ch) + " " +
                     std::to_string(machine.video.cell(cells - 1).ch));
  };
  clock.on_sleep = [&] {
    if (keyboard.polls > 0) events.push_back("sleep " + std::to_string(machine.video.cell(0).ch));
  };

  SSAVER(p);

  const std::vector<std::string> want = {
      "poll 32 32", "poll 32 32", "poll 250 32", "poll 249 32", "poll 7 32",  "poll 4 32",
      "poll 42 32", "poll 15 32", "sleep 15",    "poll 32 32",  "poll 32 32", "poll 32 32",
  };
  std::vector<std::string> sky(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(want.size()));
  EXPECT_EQ(sky, want);
  EXPECT_TRUE(listed.values.empty());
}

// A long seeded run on a small screen: between two polls at most one cell changes, only in its
// character, and only along the stage table; every stage is seen; the sky is paced on the clock even
// in quick mode; and the document comes back unchanged.
TEST_F(SkyFixture, SeededSkyMovesOnlyAlongTheStageTable) {
  Platform pc = platform();
  Program p(pc);
  show_document(p, 40, 12);
  p.LOOPS = 0;
  const auto cells = machine.video.save_cells();
  const auto palette = machine.video.read_palette_block();
  const std::map<int, int> next = {{32, 250}, {250, 249}, {249, 7}, {7, 4}, {4, 42}, {42, 15}, {15, 32}};
  std::map<int, int> seen;
  std::vector<Cell> before;
  constexpr int kPasses = 40000;
  keyboard.key_at_poll = kPasses + 1;
  keyboard.on_poll = [&] {
    if (before.empty()) {
      before = machine.video.save_cells();
      return;
    }
    int changed = 0;
    for (int i = 0; i < 480; ++i) {
      Cell& a = before[static_cast<std::size_t>(i)];
      const Cell b = machine.video.cell(i);
      if (a == b) continue;
      ++changed;
      EXPECT_EQ(a.attr, b.attr) << i;
      ASSERT_TRUE(next.count(a.ch)) << "cell " << i << " left character " << int{a.ch};
      EXPECT_EQ(next.at(a.ch), b.ch) << "cell " << i;
      ++seen[a.ch];
      a = b;
    }
    ASSERT_LE(changed, 1);
  };

  SSAVER(p);

  EXPECT_EQ(seen.size(), next.size());
  EXPECT_GE(clock.now, std::uint64_t{kPasses / 1000 * 5000});
  EXPECT_EQ(machine.video.save_cells(), cells);
  EXPECT_EQ(machine.video.read_palette_block(), palette);
  EXPECT_EQ(machine.video.border_entry(), 9);
}

}  // namespace
}  // namespace vz
