// The pictures the pixels display sends, read back by a model terminal after every step of a
// scripted session and compared with the renderer's picture, pixel for pixel.
#include "platform/pixels/painter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_keys.hpp"
#include "platform/pixels/image_terminal.hpp"
#include "platform/pixels/kitty.hpp"
#include "support/harness.hpp"

namespace vz::pixels {
namespace {

using render::Picture;
using render::Pixel;

TEST(PixelScale, IsTheWholePixelPairNearestToFourToThreeThatFits) {
  struct Case {
    int width, height;
    std::optional<Scale> scale;
  };
  const Case cases[] = {
      {735, 416, std::nullopt},  // one pixel too narrow
      {736, 415, std::nullopt},
      {736, 416, Scale{1, 1}},
      {1471, 831, Scale{1, 1}},
      {1472, 832, Scale{2, 2}},   // as near as 1 x 1, and larger
      {1472, 1248, Scale{2, 3}},  // 1440 x 1200 is nearer 4:3 than 2 x 2
      {2300, 1700, Scale{3, 4}},
      {800, 1300, Scale{1, 1}},  // 1 x 2 and 1 x 3 are farther from 4:3
      {1920, 1080, Scale{2, 2}},
      {2560, 1440, Scale{2, 3}},
      {3840, 2160, Scale{3, 4}},
      {7680, 4320, Scale{6, 8}},
      {1080, 1920, Scale{1, 1}},
      {5000, 1000, Scale{2, 2}},
      {2208, 2080, Scale{3, 4}},
      {4000, 4000, Scale{3, 4}},
      {8192, 8192, Scale{11, 15}},
      // A claim beyond 8192 pixels a side is taken as 8192 (it would be 80 x 108).
      {65535, 65535, Scale{11, 15}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_scale(c.width, c.height, render::kWidth, render::kHeight, render::kTextWidth, render::kTextHeight),
              c.scale)
        << c.width << " x " << c.height;
  }
}

TEST(PixelLayout, CentresThePictureAndPutsTextRowsOnTerminalRowsWhereTheyAreOneRowHigh) {
  // 100 x 30 cells of 8 x 16: text rows of 16 lines are terminal rows.
  const auto aligned = layout_picture(TerminalPixels{100, 30, 800, 480}, render::kWidth, render::kHeight,
                                      render::kTextWidth, render::kTextHeight, 16, render::kBorderY, true);
  ASSERT_TRUE(aligned.has_value());
  EXPECT_EQ(aligned->left, (800 - render::kWidth) / 2);
  EXPECT_TRUE(rows_on_cells(*aligned, 16, render::kBorderY));
  EXPECT_LE(aligned->top + aligned->height, 29 * 16);  // the last row stays free
  // Cells of 10 x 20: centred, rows not on terminal rows.
  const auto free = layout_picture(TerminalPixels{90, 25, 900, 500}, render::kWidth, render::kHeight,
                                   render::kTextWidth, render::kTextHeight, 16, render::kBorderY, false);
  ASSERT_TRUE(free.has_value());
  EXPECT_EQ(free->top, (500 - render::kHeight) / 2);
  EXPECT_FALSE(rows_on_cells(*free, 16, render::kBorderY));
  // A terminal exactly as tall as the picture: its top stays on the screen, though its text rows
  // then lie across terminal rows.
  const auto exact = layout_picture(TerminalPixels{92, 26, 736, 416}, render::kWidth, render::kHeight,
                                    render::kTextWidth, render::kTextHeight, 16, render::kBorderY, false);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->top, 0);
  EXPECT_EQ(exact->left, 0);
  // 24 rows of 17 pixels leave 408 for a picture of 416: too small once the last row is kept free.
  EXPECT_FALSE(layout_picture(TerminalPixels{95, 25, 760, 425}, render::kWidth, render::kHeight, render::kTextWidth,
                              render::kTextHeight, 16, render::kBorderY, true)
                   .has_value());
}

// A terminal that claims a huge pixel size is laid out as one of 8192 pixels a side: the picture,
// and each kitty image or sixel band of it, stays within that.
TEST(PixelLayout, TakesAHugePixelClaimAsTheBound) {
  for (const TerminalPixels claim : {TerminalPixels{80, 25, 65535, 65535}, TerminalPixels{100, 30, 100000, 100000},
                                     TerminalPixels{1000, 1000, 65535, 65535}}) {
    for (const bool sixel : {true, false}) {
      const auto layout = layout_picture(claim, render::kWidth, render::kHeight, render::kTextWidth,
                                         render::kTextHeight, 16, render::kBorderY, sixel);
      ASSERT_TRUE(layout.has_value());
      EXPECT_LE(layout->left + layout->width, kMaxTerminalPixels) << claim.width;
      EXPECT_LE(layout->top + layout->height, kMaxTerminalPixels) << claim.width;
      EXPECT_EQ(layout->cell_width, kMaxTerminalPixels / claim.columns);
      EXPECT_EQ(layout->cell_height, kMaxTerminalPixels / claim.rows);
    }
  }
}

TEST(Base64, EncodesEveryTailLength) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foob"), "Zm9vYg==");
  EXPECT_EQ(base64(std::string("\xff\x00\x80", 3)), "/wCA");
}

// What the terminal should show: the picture scaled at its place, the border colour around it;
// sixel colours as the terminal reads them back from percent, the border too in the cells that
// the sixel images cover.
Picture expected_screen(const Picture& picture, const Layout& layout, int width, int height, bool sixel) {
  auto shown = [&](Pixel p) {
    if (!sixel) return p;
    return Pixel{testing::sixel_shown_level(p.r), testing::sixel_shown_level(p.g), testing::sixel_shown_level(p.b)};
  };
  Picture out{width, height, std::vector<Pixel>(static_cast<std::size_t>(width * height), picture.at(0, 0))};
  // Sixel images cover whole cells: the cells under the picture's edge show the border in the
  // images' colours.
  if (sixel) {
    const int cw = layout.cell_width;
    const int ch = layout.cell_height;
    for (int y = layout.top / ch * ch; y < (layout.top + layout.height + ch - 1) / ch * ch; ++y)
      for (int x = layout.left / cw * cw; x < (layout.left + layout.width + cw - 1) / cw * cw; ++x)
        out.pixels[static_cast<std::size_t>(y * width + x)] = shown(picture.at(0, 0));
  }
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      out.pixels[static_cast<std::size_t>((layout.top + y) * width + layout.left + x)] =
          shown(picture.at(x / layout.scale.x, y / layout.scale.y));
  return out;
}

// The first pixel where the screens differ, or "" when they are equal.
std::string first_difference(const Picture& a, const Picture& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!(a.at(x, y) == b.at(x, y)))
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.at(x, y).r) + "," +
               std::to_string(a.at(x, y).g) + "," + std::to_string(a.at(x, y).b) + " for " +
               std::to_string(b.at(x, y).r) + "," + std::to_string(b.at(x, y).g) + "," + std::to_string(b.at(x, y).b);
  return "";
}

struct Terminal {
  const char* name;
  Protocol protocol;
  TerminalPixels size;
  int zeilen;                // the document's rows
  bool whole_cells = false;  // sixel images shown cell by cell, as mlterm does
};

// Pictures painted one after the other, read back by the model terminal: after each, the screen
// shows the picture and the border colour around it.
void expect_shown_in_turn(const Terminal& terminal, const std::vector<Picture>& pictures) {
  const bool sixel = terminal.protocol == Protocol::sixel;
  const auto layout = layout_picture(terminal.size, render::kWidth, render::kHeight, render::kTextWidth,
                                     render::kTextHeight, 16, render::kBorderY, sixel);
  ASSERT_TRUE(layout.has_value());
  const std::unique_ptr<Painter> painter = make_painter(terminal.protocol, *layout);
  testing::ImageTerminal screen(terminal.size.columns, terminal.size.rows, terminal.size.cell_width(),
                                terminal.size.cell_height(), terminal.whole_cells);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    screen.feed(painter->paint(pictures[i], TextRows{25, 16}));
    EXPECT_EQ(screen.faults(), "") << terminal.name << " picture " << i;
    EXPECT_EQ(first_difference(screen.screen(),
                               expected_screen(pictures[i], *layout, terminal.size.width, terminal.size.height, sixel)),
              "")
        << terminal.name << " picture " << i;
  }
}

const Terminal kSixelTerminal{"sixel", Protocol::sixel, TerminalPixels{90, 25, 900, 500}, 25};
const Terminal kKittyTerminal{"kitty", Protocol::kitty, TerminalPixels{90, 25, 900, 500}, 25};

TEST(PaintedPictures, ABorderChangeRedrawsTheAreaAroundThePicture) {
  TextAdapter video;
  video.put(0, 'A', 0x1E);
  const Picture before = render::render(video, {});
  video.set_border_entry(4);
  const Picture after = render::render(video, {});
  ASSERT_FALSE(before.at(0, 0) == after.at(0, 0));
  for (const Terminal& terminal : {kSixelTerminal, kKittyTerminal}) expect_shown_in_turn(terminal, {before, after});
}

// A text row of 17 colours is more than a VT340's 16 registers: it goes as several images.
TEST(PaintedPictures, ARowOfSeventeenColoursIsSplit) {
  Picture picture{render::kWidth, render::kHeight,
                  std::vector<Pixel>(static_cast<std::size_t>(render::kWidth * render::kHeight))};
  for (int y = render::kBorderY; y < render::kBorderY + 16; ++y)
    for (int k = 0; k < 17; ++k)
      for (int x = 0; x < 20; ++x)
        picture.pixels[static_cast<std::size_t>(y * render::kWidth + 100 + k * 20 + x)] =
            Pixel{static_cast<std::uint8_t>(10 + k * 14), 50, 200};
  for (const Terminal& terminal :
       {kSixelTerminal, Terminal{"mlterm", Protocol::sixel, TerminalPixels{100, 30, 1000, 570}, 25, true}})
    expect_shown_in_turn(terminal, {picture});
}

// A picture that compresses badly: its kitty images go in chunks of at most 4096 bytes each.
TEST(PaintedPictures, ANoisyPictureGoesToKittyInChunks) {
  Picture picture{render::kWidth, render::kHeight,
                  std::vector<Pixel>(static_cast<std::size_t>(render::kWidth * render::kHeight))};
  std::uint32_t seed = 12345;
  for (Pixel& p : picture.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = Pixel{static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16), 9};
  }
  picture.pixels[0] = Pixel{0, 0, 0};
  expect_shown_in_turn(kKittyTerminal, {picture});
}

class PaintedSession : public ::testing::TestWithParam<Terminal> {};

TEST_P(PaintedSession, ShowsTheRenderersPictureAfterEveryStepAndSendsNothingForNoChange) {
  const Terminal terminal = GetParam();
  const bool sixel = terminal.protocol == Protocol::sixel;
  testing::ProgramRun run;
  std::vector<std::string> lines{"ZEILEN=" + std::to_string(terminal.zeilen),
                                 "BLINKEN=JA",
                                 "TITEL=Title",
                                 "TITELFARBE=WEISS AUF ROT",
                                 "HILFE=Esc Exit",
                                 ""};
  for (int n = 1; n <= 120; ++n)
    if (n % 11 == 0)
      lines.insert(lines.end(), 2, "");  // two equal rows, which a line step moves together
    else
      lines.push_back((n % 5 == 0 ? "[15,12 " : "") + std::string("Line ") + std::to_string(n) +
                      (n % 7 == 0 ? " with more words in it" : ""));
  run.folder.write("DOC.TXT", testing::dos_text(lines));
  std::optional<Layout> layout;
  std::unique_ptr<Painter> painter;
  testing::ImageTerminal screen(terminal.size.columns, terminal.size.rows, terminal.size.cell_width(),
                                terminal.size.cell_height(), terminal.whole_cells);
  int step = 0;
  int scrolls = 0;
  run.machine.keyboard.on_wait = [&](const TextAdapter& video) {
    if (!painter) {
      layout = layout_picture(terminal.size, render::kWidth, render::kHeight, render::kTextWidth, render::kTextHeight,
                              video.font_height(), render::kBorderY, sixel);
      ASSERT_TRUE(layout.has_value());
      painter = make_painter(terminal.protocol, *layout);
    }
    for (const bool on : {true, false}) {
      const Picture picture = render::render(video, render::Phase{on, on});
      const TextRows rows{video.rows(), video.font_height()};
      const std::string bytes = painter->paint(picture, rows);
      if (bytes.find("\x1b"
                     "D") != std::string::npos ||
          bytes.find("\x1bM") != std::string::npos)
        ++scrolls;
      screen.feed(bytes);
      ASSERT_EQ(screen.faults(), "") << "step " << step;
      ASSERT_EQ(first_difference(screen.screen(),
                                 expected_screen(picture, *layout, terminal.size.width, terminal.size.height, sixel)),
                "")
          << "step " << step << (on ? " on" : " off");
      EXPECT_EQ(painter->paint(picture, rows).size(), 0u) << "step " << step;
    }
    ++step;
  };
  const Key down = pc::named_key(pc::Named::down, {});
  for (int i = 0; i < 3; ++i) run.key(down);
  run.key(pc::named_key(pc::Named::page_down, {}));
  run.key(pc::named_key(pc::Named::up, {}));
  run.key(pc::named_key(pc::Named::end, {}));
  run.key(pc::named_key(pc::Named::home, {}));
  run.keys("H");
  run.key(ordinary_key(27));
  run.key(ordinary_key(27));
  EXPECT_EQ(run.run("DOC.TXT"), 0);
  EXPECT_GE(step, 10);
  // Where text rows lie on terminal rows, line steps are terminal scrolls.
  EXPECT_EQ(scrolls > 0, terminal.name == std::string("sixel_rows_on_cells"));
  // Images no band shows are freed.
  if (terminal.protocol == Protocol::kitty) {
    EXPECT_LE(screen.images(), 60);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PaintedSession,
    ::testing::Values(Terminal{"sixel_rows_on_cells", Protocol::sixel, TerminalPixels{100, 30, 800, 480}, 25},
                      Terminal{"sixel_free", Protocol::sixel, TerminalPixels{90, 25, 900, 500}, 30},
                      Terminal{"sixel_scaled", Protocol::sixel, TerminalPixels{160, 60, 1600, 1200}, 43},
                      // mlterm's cells of 10 x 19 pixels against text rows of 16, 9 and 8 lines.
                      Terminal{"mlterm", Protocol::sixel, TerminalPixels{100, 30, 1000, 570}, 25, true},
                      Terminal{"mlterm_43", Protocol::sixel, TerminalPixels{100, 30, 1000, 570}, 43, true},
                      Terminal{"mlterm_50_scaled", Protocol::sixel, TerminalPixels{160, 50, 1600, 950}, 50, true},
                      Terminal{"kitty", Protocol::kitty, TerminalPixels{90, 25, 900, 500}, 25},
                      Terminal{"kitty_scaled", Protocol::kitty, TerminalPixels{170, 60, 1530, 1080}, 50}),
    [](const ::testing::TestParamInfo<Terminal>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vz::pixels
