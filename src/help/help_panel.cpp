#include "help/help_panel.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "core/delay.hpp"
#include "core/program.hpp"
#include "effects/fade.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"

namespace vz {

namespace {

struct PanelLine {
  int offset;  // rows below the base row R
  std::string_view text;
};

constexpr std::array<PanelLine, 10> kPanelText{{
    {2, "Larkspan for MS-DOS by Ostrevi"},
    {4, "This is a text viewer with color"},
    {5, "and extended mode capabilities."},
    {6, " "},
    {7, "Press [P] to Print the text file."},
    {8, "Press [S] to Save As plain text."},
    {9, "Press [ESC] to Exit."},
    {10, " "},
    {11, "Press cursor/page keys to scroll."},
    {12, "Press [SPACE] for Screensaver."},
}};

constexpr int kSteps = 5;
constexpr int kUnitsPerStep = 5;

struct Panel {
  int R;     // base row: the panel's rows are counted from it
  int BIG1;  // left column of the smallest frame
  int BIG2;  // right column of the smallest frame
  int TMP1;  // palette entry of the panel's foreground, kept bright while the rest dims
  int TMP2;  // palette entry of the panel's background, kept too
};

// The frame of step P grows by one row up and down and three columns either side per step.
void draw_frame(Program& p, const Panel& panel, int P) {
  BOX(p.pc.video, panel.R + 6 - P, panel.BIG1 - 3 * P, panel.R + 8 + P, panel.BIG2 + 3 * P, p.set.BBI1, p.set.BBI2);
}

// Every palette entry but the panel's two at (63 - 5P)/63 of PAL set 2.
void dim(Program& p, const Panel& panel, int P) {
  for (int c = 0; c < TextAdapter::kPaletteEntries; ++c)
    if (c != panel.TMP1 && c != panel.TMP2) show_scaled_entry(p, c, TextAdapter::kFullLevel - 5 * P);
}

}  // namespace

void HILFE(Program& p) {
  TextAdapter& screen = p.pc.video;
  const Panel panel{
      p.set.BBZE / 2 - 6,
      p.set.BBSP == 40 ? 16 : 30,
      p.set.BBSP == 40 ? 25 : 51,
      screen.colour_entry(p.set.BBI1),
      screen.colour_entry(p.set.BBI2),
  };
  const auto SCR = screen.save_cells();  // SCR: the screen under the panel, put back at the end

  for (int P = 0; P <= kSteps; ++P) {
    draw_frame(p, panel, P);
    dim(p, panel, P);
    WAITLOOPS(p, kUnitsPerStep);
  }
  for (const auto& line : kPanelText) XPRINT2(screen, panel.R + line.offset, 0, line.text);

  while (p.pc.keyboard.poll()) {
  }
  p.pc.keyboard.wait();

  for (int P = kSteps; P >= 0; --P) {
    screen.restore_cells(SCR);
    draw_frame(p, panel, P);
    dim(p, panel, P);
    WAITLOOPS(p, kUnitsPerStep);
  }
  screen.restore_cells(SCR);
}

}  // namespace vz
