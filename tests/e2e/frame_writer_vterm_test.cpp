// The frame writer's output replayed in a terminal emulator must show exactly the adapter: the PC
// screen in the middle of the terminal with the border colour around it, or its top-left part and
// the size notice in the last row where the terminal is too small.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "adapter_on_screen.hpp"
#include "dec_screen.hpp"
#include "pc/cp437.hpp"
#include "platform/terminal/escapes.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "vterm_screen.hpp"

namespace vz::testing {
namespace {

using term::ColourDepth;
using term::FrameWriter;
using term::TerminalTraits;

void write_row(TextAdapter& video, int row, const std::string& text, std::uint8_t attr) {
  for (int c = 0; c < video.columns(); ++c)
    video.put(row * video.columns() + c, c < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[c]) : ' ',
              attr);
}

// A terminal on its alternate screen, as the display uses it.
struct AlternateScreen : VtScreen {
  AlternateScreen(int rows, int columns) : VtScreen(rows, columns) { feed(esc::kEnterAlternateScreen); }
};

// The terminals the replays run through: libvterm, and the strict model with and without
// background colour erase (the writer told so).
enum class Model { libvterm, dec, dec_without_bce };

std::unique_ptr<TerminalScreen> make_screen(Model model, int rows, int columns) {
  std::unique_ptr<TerminalScreen> screen;
  if (model == Model::libvterm)
    screen = std::make_unique<VtScreen>(rows, columns);
  else
    screen = std::make_unique<DecScreen>(rows, columns, model == Model::dec);
  screen->feed(esc::kEnterAlternateScreen);
  return screen;
}

TerminalTraits for_model(TerminalTraits traits, Model model) {
  traits.background_erase = model != Model::dec_without_bce;
  return traits;
}

std::string model_name(Model model) {
  return model == Model::libvterm ? "libvterm" : model == Model::dec ? "dec" : "dec_without_bce";
}

TEST(FrameWriterInATerminal, EveryByteShowsItsGlyphInEveryColourPair) {
  for (bool direct : {true, false}) {
    TextAdapter video;
    video.set_cursor_shape(TextAdapter::kCursorHidden);
    video.set_blinking(false);
    for (int i = 0; i < video.cell_count(); ++i)
      video.put(i, static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i / 7) % 256));
    VtScreen screen(25, 80);
    FrameWriter writer(TerminalTraits{direct ? ColourDepth::direct : ColourDepth::indexed, true});
    screen.feed(writer.frame(video, {}, 25, 80));
    EXPECT_EQ(difference(video, screen, direct), "");
    EXPECT_EQ(screen.unrecognised(), 0);
  }
}

// The screen in the middle with the border on all four sides, or the top-left part and the
// notice; 40 columns as double-width lines or as two columns per cell.
TEST(FrameWriterInATerminal, CentredWithTheBorderAroundOrCutWithTheSizeNotice) {
  struct Case {
    int rows;
    int columns;
    int pc_columns;
    bool dwl;
  };
  const Case cases[] = {{25, 80, 80, false}, {40, 100, 80, false}, {50, 132, 80, false}, {24, 80, 80, false},
                        {20, 60, 80, false}, {1, 1, 80, false},    {40, 100, 40, false}, {40, 101, 40, true},
                        {25, 80, 40, true},  {24, 79, 40, true},   {3, 2, 40, true}};
  for (const Case& k : cases) {
    TextAdapter video;
    video.set_mode(k.pc_columns);
    video.set_palette(0, 0, 30, 0);  // the border: colour 0's entry
    for (int r = 0; r < 25; ++r) write_row(video, r, "\xC9\xCD Zeile " + std::to_string(r) + " \xCD\xBB", 0x1E);
    video.set_cursor(3, 5);
    AlternateScreen screen(k.rows, k.columns);
    FrameWriter writer(TerminalTraits{ColourDepth::direct, true, k.dwl});
    screen.feed(writer.frame(video, {}, k.rows, k.columns));
    const std::string where = std::to_string(k.rows) + "x" + std::to_string(k.columns);
    EXPECT_EQ(difference(video, screen, true, k.dwl), "") << where;
    EXPECT_EQ(screen.unrecognised(), 0) << where;
  }
}

// A terminal keeps a line's double width across a resize; a frame after it makes every line
// single-width before it erases (libvterm fails on an erase of a double-width line one column wide).
TEST(FrameWriterInATerminal, ShrinkingAfterDoubleWidthLines) {
  TextAdapter video;
  video.set_mode(40);
  write_row(video, 0, "Zeile", 0x1E);
  AlternateScreen screen(10, 258);
  FrameWriter writer(TerminalTraits{ColourDepth::direct, true, true});
  screen.feed(writer.frame(video, {}, 10, 258));
  ASSERT_TRUE(screen.double_width_row(0));
  for (const auto& [rows, columns] : {std::pair{117, 1}, std::pair{30, 90}}) {
    screen.resize(rows, columns);
    screen.feed(writer.frame(video, {}, rows, columns));
    EXPECT_EQ(difference(video, screen, true, true), "") << rows << "x" << columns;
  }
}

TEST(FrameWriterInATerminal, TheSizeNoticeSaysWhatIsNeededAndWhatThereIs) {
  TextAdapter video;
  AlternateScreen screen(24, 80);
  FrameWriter writer(TerminalTraits{});
  screen.feed(writer.frame(video, {}, 24, 80));
  EXPECT_EQ(screen.row_text(23), " The screen needs 80 x 25, the terminal has 80 x 24");
  screen.resize(25, 80);
  screen.feed(writer.frame(video, {}, 25, 80));
  EXPECT_EQ(screen.row_text(24), "") << "gone once the terminal is big enough";
}

// Windows below a title bar, above a help bar, or the whole screen, in terminals of the PC
// screen's size and larger, with and without background colour erase: line steps either way move
// the rows in the terminal and never hand one to its scrollback.
TEST(FrameWriterInATerminal, LineStepsMoveTheWindowRowsWithoutScrollback) {
  struct Window {
    int top;
    int bottom;
  };
  for (const Model model : {Model::libvterm, Model::dec, Model::dec_without_bce}) {
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
      for (const Window w : {Window{1, 23}, Window{0, 24}, Window{0, 23}, Window{1, 24}}) {
        TextAdapter video;
        video.set_cursor_shape(TextAdapter::kCursorHidden);
        for (int r = 0; r < 25; ++r)
          write_row(video, r, r < w.top || r > w.bottom ? " Bar" : "line " + std::to_string(r), 0x70);
        const auto screen = make_screen(model, rows, columns);
        FrameWriter writer(for_model(TerminalTraits{ColourDepth::direct, true}, model));
        screen->feed(writer.frame(video, video.take_scrolls(), rows, columns));
        const std::string where =
            model_name(model) + " window " + std::to_string(w.top) + "-" + std::to_string(w.bottom);
        for (int step = 0; step < 30; ++step) {
          const bool up = step % 3 != 2;
          video.scroll(w.top, 0, w.bottom, 79, up, 0);
          write_row(video, up ? w.bottom : w.top, "line " + std::to_string(100 + step) + " of the document", 0x17);
          const std::string out = writer.frame(video, video.take_scrolls(), rows, columns);
          screen->feed(out);
          ASSERT_EQ(difference(video, *screen, true), "") << where << " step " << step;
          // The moved rows are not drawn: only the new row (every cell of it where erases do not
          // give the background).
          EXPECT_LT(out.size(), model == Model::dec_without_bce ? 260u : 110u) << out;
        }
        EXPECT_EQ(screen->scrollback_lines(), 0) << where;
        EXPECT_EQ(screen->unrecognised(), 0) << where;
      }
    }
  }
}

// Steps whose right drawing libvterm cannot tell from a wrong one, each through every terminal:
// a new row equal to the row it replaces (nothing of the record says it is drawn), a step down
// by IL in a terminal wider than the screen (the cursor goes to the left margin), a window of one
// row (a one-row scroll region is refused), and in one colour a row of reversed blanks (an erase
// takes no reverse video).
TEST(FrameWriterInATerminal, StepsThatOnlyAStrictTerminalTells) {
  struct Case {
    const char* name;
    int rows;
    int columns;
    int top;
    int bottom;
    bool up;
    bool one_colour;
    bool same_row;  // the new row shows what the row it replaces showed
    std::uint8_t new_row_attr;
  };
  const Case cases[] = {
      {"new row as the old", 25, 80, 1, 24, true, false, true, 0x17},
      {"down by IL beside the border", 25, 100, 1, 24, false, false, false, 0x17},
      {"one-row window", 25, 80, 5, 5, true, false, false, 0x17},
      {"reversed blanks in one colour", 25, 80, 1, 23, true, true, false, 0x70},
  };
  for (const Model model : {Model::libvterm, Model::dec, Model::dec_without_bce}) {
    for (const Case& k : cases) {
      TextAdapter video;
      video.set_cursor_shape(TextAdapter::kCursorHidden);
      for (int r = 0; r < 25; ++r) write_row(video, r, "  line " + std::to_string(r), 0x17);
      const auto screen = make_screen(model, k.rows, k.columns);
      FrameWriter writer(for_model(TerminalTraits{ColourDepth::direct, true, false, k.one_colour}, model));
      screen->feed(writer.frame(video, video.take_scrolls(), k.rows, k.columns));
      const std::string where = model_name(model) + ": " + k.name;
      for (int step = 0; step < 3; ++step) {
        const int new_row = k.up ? k.bottom : k.top;
        std::string text = k.same_row ? "" : "  new line " + std::to_string(step);
        for (int c = 0; c < 80 && k.same_row; ++c) text += static_cast<char>(video.cell_at(new_row, c).ch);
        video.scroll(k.top, 0, k.bottom, 79, k.up, 0x17);
        write_row(video, new_row, k.new_row_attr == 0x70 ? "" : text, k.new_row_attr);
        screen->feed(writer.frame(video, video.take_scrolls(), k.rows, k.columns));
        EXPECT_EQ(k.one_colour ? one_colour_difference(video, *screen) : difference(video, *screen, true), "")
            << where << ", step " << step;
      }
    }
  }
}

// Several one-line steps in one frame (key repeat, a paste) on terminals shorter than, as tall as
// and taller than the PC screen: every row is drawn, none left blank.
TEST(FrameWriterInATerminal, SeveralScrollsInOneFrameOnAnyTerminalHeight) {
  for (const int rows : {20, 24, 25, 31}) {
    for (const int steps : {2, 3, 6}) {
      for (const bool up : {true, false}) {
        for (const int top : {0, 1}) {
          TextAdapter video;
          video.set_cursor_shape(TextAdapter::kCursorHidden);
          int line = 0;
          for (int r = 0; r < 25; ++r) write_row(video, r, "line " + std::to_string(line++), 0x17);
          AlternateScreen screen(rows, 80);
          FrameWriter writer(TerminalTraits{ColourDepth::direct, true});
          screen.feed(writer.frame(video, video.take_scrolls(), rows, 80));
          for (int frame = 0; frame < 3; ++frame) {
            for (int k = 0; k < steps; ++k) {
              video.scroll(top, 0, 24, 79, up, 0x17);
              write_row(video, up ? 24 : top, "line " + std::to_string(line++), 0x17);
            }
            screen.feed(writer.frame(video, video.take_scrolls(), rows, 80));
            ASSERT_EQ(difference(video, screen, true), "")
                << rows << " rows, " << steps << " steps " << (up ? "up" : "down") << " from row " << top;
          }
        }
      }
    }
  }
}

// Random work on the adapter, presented now and then, in terminals of changing size from 1 x 1
// up: the terminal must show the adapter after every frame. One test per seed, colour depth, line
// width and terminal, so that they run in parallel.
class RandomWork : public ::testing::TestWithParam<std::tuple<unsigned, bool, bool, Model, bool>> {};

// 200 frames of random work on the adapter, each checked against the oracle.
void random_work(unsigned seed, TerminalTraits traits, Model model, bool margins,
                 const std::function<std::string(const TextAdapter&, const TerminalScreen&)>& oracle) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  TextAdapter video;
  int rows = 25;
  int columns = 80;
  const std::unique_ptr<TerminalScreen> screen_owner = make_screen(model, rows, columns);
  TerminalScreen& screen = *screen_owner;
  FrameWriter writer(for_model(traits, model));
  writer.allow_margins(margins);
  for (int frame = 0; frame < 200; ++frame) {
    for (int op = pick(4) + 1; op > 0; --op) {
      const int what = pick(100);
      if (what < 40) {
        const int start = pick(video.cell_count());
        const auto attr = static_cast<std::uint8_t>(pick(256));
        for (int k = pick(30); k >= 0; --k) video.put(start + k, static_cast<std::uint8_t>(pick(256)), attr);
      } else if (what < 60) {
        const int top = pick(video.rows());
        const int bottom = top + pick(video.rows() - top);
        const bool full = pick(3) != 0;
        const int left = full ? 0 : pick(video.columns());
        const int right = full ? video.columns() - 1 : left + pick(video.columns() - left);
        for (int k = pick(3); k >= 0; --k)
          video.scroll(top, left, bottom, right, pick(2) == 0, static_cast<std::uint8_t>(pick(256)));
      } else if (what < 70) {
        video.set_palette(pick(64), static_cast<std::uint8_t>(pick(64)), static_cast<std::uint8_t>(pick(64)),
                          static_cast<std::uint8_t>(pick(64)));
      } else if (what < 75) {
        video.set_blinking(pick(2) == 0);
      } else if (what < 80) {
        video.set_border_entry(pick(64));
      } else if (what < 90) {
        video.set_cursor(pick(video.rows() + 2), pick(video.columns() + 2));
        video.set_cursor_shape(pick(3) == 0 ? TextAdapter::kCursorHidden
                               : pick(2)    ? TextAdapter::kCursorStandard
                                            : 0x0007);
      } else if (what < 93) {
        video.set_mode(pick(2) == 0 ? 40 : 80);
      } else if (what < 96) {
        const int height = pick(2) == 0 ? 8 : 14;
        video.load_font(height, std::vector<std::uint8_t>(256 * static_cast<std::size_t>(height)));
      } else {
        rows = pick(4) == 0 ? 1 + pick(30) : 20 + pick(40);
        columns = pick(4) == 0 ? 1 + pick(80) : 60 + pick(80);
        screen.resize(rows, columns);
      }
    }
    screen.feed(writer.frame(video, video.take_scrolls(), rows, columns));
    ASSERT_EQ(oracle(video, screen), "") << "frame " << frame << " in " << rows << "x" << columns;
  }
  EXPECT_EQ(screen.unrecognised(), 0);
  EXPECT_EQ(screen.scrollback_lines(), 0);
}

TEST_P(RandomWork, TheTerminalFollowsTheAdapter) {
  const auto [seed, direct, dwl, model, margins] = GetParam();
  random_work(seed, TerminalTraits{direct ? ColourDepth::direct : ColourDepth::indexed, true, dwl}, model, margins,
              [direct = direct, dwl = dwl](const TextAdapter& video, const TerminalScreen& screen) {
                return difference(video, screen, direct, dwl);
              });
}

// In one colour the erases and scrolls show plain cells whatever the pen: the reversed ones are
// written.
class OneColourRandomWork : public ::testing::TestWithParam<std::tuple<unsigned, Model>> {};

TEST_P(OneColourRandomWork, TheTerminalFollowsTheAdapter) {
  const auto [seed, model] = GetParam();
  random_work(seed, TerminalTraits{ColourDepth::direct, true, false, true}, model, true, one_colour_difference);
}

const auto kModels = ::testing::Values(Model::libvterm, Model::dec, Model::dec_without_bce);

std::string random_work_name(const ::testing::TestParamInfo<RandomWork::ParamType>& info) {
  const auto [seed, direct, dwl, model, margins] = info.param;
  return "seed" + std::to_string(seed) + (direct ? "_direct" : "_indexed") + (dwl ? "_dwl" : "") + "_" +
         model_name(model) + (margins ? "_margins" : "");
}

std::string one_colour_name(const ::testing::TestParamInfo<OneColourRandomWork::ParamType>& info) {
  return "seed" + std::to_string(std::get<0>(info.param)) + "_" + model_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWork,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u), ::testing::Bool(), ::testing::Bool(),
                                            kModels, ::testing::Bool()),
                         random_work_name);
INSTANTIATE_TEST_SUITE_P(Seeds, OneColourRandomWork, ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u), kModels),
                         one_colour_name);

}  // namespace
}  // namespace vz::testing
