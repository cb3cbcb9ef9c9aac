#include "help/help_panel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/program.hpp"
#include "pc/cp437.hpp"
#include "platform/headless/headless.hpp"
#include "screen/charset.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"
#include "support/golden.hpp"

namespace vz {
namespace {

// What the screen and palette look like at every delay of the animation.
struct Step {
  int grey_level;              // red of palette entry 7
  int panel_level;             // red of the panel foreground's entry
  std::uint8_t corner;         // the cell where this step's top left corner belongs
  bool text_shown;             // the program line is on the screen
  bool outer_corner_document;  // the next larger frame's corner shows the document
};

struct PanelFixture : ::testing::Test {
  HeadlessMachine machine{"."};
  ManualStopwatch& clock = machine.stopwatch;
  Platform pc = machine.platform();
  Program p{pc};
  std::optional<TextAdapter> open_panel;  // the screen at the key wait
  std::array<std::uint8_t, 192> palette_at_wait{};

  void SetUp() override {
    machine.keyboard.on_wait = [this](const TextAdapter& screen) {
      open_panel = screen;
      palette_at_wait = screen.read_palette_block();
    };
  }

  // A document page in the viewer's colours, with title bar, help bar and percentage, and PAL
  // set 2 on the display; the panel in yellow on blue unless a test says otherwise.
  void show_document(int columns, std::int16_t rows) {
    machine.video.set_mode(columns);
    CHANGEFONT(machine.video, rows);
    p.set.BBSP = static_cast<std::int16_t>(columns);
    p.set.BBZE = rows;
    p.set.BBI1 = 14;
    p.set.BBI2 = 1;
    p.LOOPS = 100;
    const auto block = machine.video.read_palette_block();
    for (int c = 0; c < 64; ++c)
      for (int k = 1; k <= 3; ++k) p.PAL(k, c, 2) = block[static_cast<std::size_t>(3 * c + k - 1)];
    XCLS(machine.video, 7, 1);
    const std::string bar(static_cast<std::size_t>(columns), ' ');
    XPRINT(machine.video, 0, 7, 1, 1, bar);
    XPRINT2(machine.video, 1, 2, "Handbuch");
    XPRINT(machine.video, 0, 7, rows, 1, bar);
    XPRINT2(machine.video, rows, 2, "Esc Ende");
    XPRINT2(machine.video, 1, columns - 4, "37%");
    for (int r = 2; r < rows; ++r)
      XPRINT2(machine.video, r, 1,
              "Zeile " + std::to_string(r) + std::string(static_cast<std::size_t>(columns - 10), '.'));
  }
};

TEST_F(PanelFixture, OpenPanelAt80x25) {
  show_document(80, 25);
  machine.keyboard.push(ordinary_key(27));

  HILFE(p);

  ASSERT_TRUE(open_panel);
  EXPECT_EQ(testing::compare_golden(testing::screen_text(*open_panel), "help_panel_80x25.txt"), "");
  std::string top_edge = "┌";
  for (int i = 0; i < 50; ++i) top_edge += "─";
  EXPECT_EQ(testing::row_text(*open_panel, 6, 14, 52), top_edge + "┐");
  EXPECT_EQ(testing::row_text(*open_panel, 7, 25, 30), "Larkspan for MS-DOS by Ostrevi");
}

struct Geometry {
  int columns;
  std::int16_t rows;
  int top, bottom, left, right;  // the largest frame, 1-based
  int text_row, text_column;     // where the program line starts
};

// The largest frame and the text rows at each screen size; nothing outside the frame changes, and
// on 12 rows the frame's bottom edge, below the screen, is dropped rather than wrapped.
TEST_F(PanelFixture, PanelGeometryAtEachScreenSize) {
  for (const Geometry& g : {Geometry{80, 25, 7, 19, 15, 66, 8, 26}, Geometry{80, 50, 20, 32, 15, 66, 21, 26},
                            Geometry{40, 50, 20, 32, 1, 40, 21, 6}, Geometry{40, 25, 7, 19, 1, 40, 8, 6},
                            Geometry{80, 12, 1, 13, 15, 66, 2, 26}, Geometry{40, 12, 1, 13, 1, 40, 2, 6}}) {
    SCOPED_TRACE(std::to_string(g.columns) + " x " + std::to_string(g.rows));
    open_panel.reset();
    show_document(g.columns, g.rows);
    const auto before = machine.video.save_cells();
    machine.keyboard.push(ordinary_key(' '));

    HILFE(p);

    ASSERT_TRUE(open_panel);
    const TextAdapter& s = *open_panel;
    ASSERT_EQ(s.rows(), g.rows);
    for (int r = 1; r <= g.rows; ++r) {
      for (int c = 1; c <= g.columns; ++c) {
        const Cell cell = s.cell_at(r - 1, c - 1);
        const bool inside = r >= g.top && r <= g.bottom && c >= g.left && c <= g.right;
        if (!inside) {
          ASSERT_EQ(cell, before[static_cast<std::size_t>((r - 1) * g.columns + c - 1)])
              << "row " << r << " column " << c;
          continue;
        }
        ASSERT_EQ(cell.attr, 0x1E) << "row " << r << " column " << c;
        const bool edge_column = c == g.left || c == g.right;
        std::uint8_t want = 0;
        if (r == g.top) {
          want = c == g.left ? 218 : c == g.right ? 191 : 196;
        } else if (r == g.bottom) {
          want = c == g.left ? 192 : c == g.right ? 217 : 196;
        } else if (edge_column) {
          want = 179;
        }
        if (want != 0) {
          ASSERT_EQ(cell.ch, want) << "row " << r << " column " << c;
        }
      }
    }
    EXPECT_EQ(testing::row_text(s, g.text_row - 1, g.text_column - 1, 30), "Larkspan for MS-DOS by Ostrevi");
    EXPECT_EQ(testing::row_text(s, g.text_row + 9, g.text_column - 1, 30), "Press [SPACE] for Screensaver.");
    EXPECT_EQ(machine.video.save_cells(), before);
  }
}

// Each of the six steps each way waits five delay units with the palette dimmed to (63 - 5P)/63,
// except the panel's two entries; the text appears only while the panel is open; afterwards the
// screen and the full palette are back.
TEST_F(PanelFixture, AnimationDimsAllButThePanelColoursAndRestoresEverything) {
  show_document(80, 25);
  const auto before = machine.video.save_cells();
  const auto full_palette = machine.video.read_palette_block();
  machine.keyboard.push(ordinary_key('x'));
  std::vector<Step> steps;
  clock.on_sleep = [&] {
    const int P = steps.size() < 6 ? static_cast<int>(steps.size()) : 11 - static_cast<int>(steps.size());
    const TextAdapter& s = machine.video;
    const int outer = 11 - (P + 1), outer_column = 29 - 3 * (P + 1);
    steps.push_back(
        {s.palette(7).r, s.palette(62).r, s.cell_at(11 - P, 29 - 3 * P).ch,
         testing::row_text(s, 7, 25, 30) == "Larkspan for MS-DOS by Ostrevi",
         P == 5 || s.cell_at(outer, outer_column) == before[static_cast<std::size_t>(outer * 80 + outer_column)]});
  };

  HILFE(p);

  const std::vector<int> grey = {42, 38, 35, 32, 28, 25};
  ASSERT_EQ(steps.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    const std::size_t P = i < 6 ? i : 11 - i;
    SCOPED_TRACE("delay " + std::to_string(i) + ", step " + std::to_string(P));
    EXPECT_EQ(steps[i].grey_level, grey[P]);
    EXPECT_EQ(steps[i].panel_level, 63);
    EXPECT_EQ(steps[i].corner, 218);
    EXPECT_FALSE(steps[i].text_shown);
    // Closing, the saved screen is put back before each smaller frame is drawn.
    EXPECT_TRUE(steps[i].outer_corner_document);
  }
  EXPECT_EQ(clock.slept_us, 12u * 5u * 5000u);

  for (int c = 0; c < 64; ++c) {
    const auto full = [&](int k) { return full_palette[static_cast<std::size_t>(3 * c + k)]; };
    const auto dimmed = [&](int k) { return palette_at_wait[static_cast<std::size_t>(3 * c + k)]; };
    for (int k = 0; k < 3; ++k) {
      const int want = (c == 62 || c == 1) ? full(k) : 38 * full(k) / 63;
      EXPECT_EQ(dimmed(k), want) << "entry " << c << " component " << k;
    }
  }
  EXPECT_EQ(machine.video.save_cells(), before);
  EXPECT_EQ(machine.video.read_palette_block(), full_palette);
}

// A second press already waiting when the panel opens is thrown away; the panel stays open for
// the next key.
TEST_F(PanelFixture, KeysWaitingBeforeTheWaitAreDiscarded) {
  show_document(80, 25);
  machine.keyboard.push(ordinary_key('h'), 0);
  machine.keyboard.push(extended_key(59), 0);
  machine.keyboard.push(ordinary_key(27), 3);

  HILFE(p);

  EXPECT_TRUE(open_panel);
  EXPECT_EQ(machine.keyboard.waits(), 1);
  EXPECT_EQ(machine.keyboard.remaining(), 0u);
}

}  // namespace
}  // namespace vz
