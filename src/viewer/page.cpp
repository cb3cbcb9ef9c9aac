/*
 * Lays out and draws the page. prepare_first_page fixes the window rows TTA to TTB between the
 * bars, the top document line TTX and the first range QWR1 to QWR2. Each round of the main loop
 * then draws that range with draw_window_rows and, while BBPR is not 0, calls refresh_percentage,
 * so code that moves TTX must set the range as well.
 */
#include "viewer/page.hpp"

#include <algorithm>
#include <string>

#include "core/program.hpp"
#include "document/line_view.hpp"
#include "screen/frames.hpp"
#include "screen/text_output.hpp"

namespace vz {

namespace {

// A full-width bar in the bar colours with the text from column 2, cut to BBSP - 2 characters.
void draw_bar(Program& p, int row, const std::string& text) {
  const Settings& s = p.set;
  XPRINT(p.pc.video, s.BBT1, s.BBT2, row, 1, std::string(static_cast<std::size_t>(s.BBSP), ' '));
  XPRINT2(p.pc.video, row, 2, std::string_view(text).substr(0, static_cast<std::size_t>(std::max(s.BBSP - 2, 0))));
}

}  // namespace

void prepare_first_page(Program& p) {
  Settings& s = p.set;
  ViewState& v = p.view;
  XCLS(p.pc.video, s.BBTF, s.BBFA);
  v.TTB = s.BBZE;
  v.TTA = 1;
  if (!s.BBTI.empty()) {
    draw_bar(p, 1, s.BBTI);
    v.TTA = 2;
  }
  if (!s.BBHI.empty()) {
    draw_bar(p, s.BBZE, s.BBHI);
    v.TTB = static_cast<std::int16_t>(s.BBZE - 1);
  }
  v.TTX = 1;
  v.QWR1 = 1;
  v.QWR2 = static_cast<std::int16_t>(v.window_height());
  if (s.BBPR != 0) {
    // BBPR turns here from an option into the screen row of the percentage, 0 for none. A document
    // that fits needs none: with TTA 2 and TTB 24, 23 lines fit and 24 do not.
    if (v.TTB - v.TTA + 2 > p.doc.ANZ) {
      s.BBPR = 0;
    } else {
      s.BBPR = (s.BBPR > 1 && !s.BBHI.empty()) ? s.BBZE : std::int16_t{1};
      if (s.BBPR == 1 && v.TTA == 1)
        s.BBPR = 0;
      else
        XPRINT2(p.pc.video, s.BBPR, s.BBSP, "%");
    }
  }
  if (p.keep_typed_keys) return;
  while (p.pc.keyboard.poll()) {
  }
}

void draw_window_rows(Program& p) {
  const Settings& s = p.set;
  const ViewState& v = p.view;
  const auto width = static_cast<std::size_t>(std::max<int>(s.BBSP, 0));
  // A negative indentation cannot be produced as blanks; it counts as none.
  const std::string indent(static_cast<std::size_t>(std::clamp<int>(s.BBER, 0, 20)), ' ');
  // Window row m shows document line TTX + m - 1; a QWR2 below QWR1 draws nothing.
  for (int m = v.QWR1; m <= v.QWR2; ++m) {
    const LineView line = view_line(p.doc.T(v.TTX + m - 1));
    std::string text;
    int foreground = s.BBTF;
    int background = s.BBFA;
    if (line.prefixed) {
      foreground = line.foreground;
      if (line.has_background) background = line.background;
    }
    if (line.has_text) text = indent + std::string(line.text) + std::string(80, ' ');
    text.resize(width, ' ');
    XPRINT(p.pc.video, foreground, background, v.TTA + m - 1, 1, text);
  }
}

void refresh_percentage(Program& p) {
  const Settings& s = p.set;
  ViewState& v = p.view;
  const int last_top = p.doc.ANZ - v.TTB + v.TTA;
  if (last_top <= 0) return;
  // The two blanks wipe a longer number: after 100, a one-digit number still covers all three
  // columns.
  v.PROZ = "  " + std::to_string(100 * v.TTX / last_top);
  XPRINT2(p.pc.video, s.BBPR, s.BBSP - static_cast<int>(v.PROZ.size()), v.PROZ);
}

}  // namespace vz
