#include "viewer/main_loop.hpp"

#include <algorithm>

#include "core/program.hpp"
#include "effects/fade.hpp"
#include "effects/screensaver.hpp"
#include "help/help_panel.hpp"
#include "output/print.hpp"
#include "output/save.hpp"
#include "platform/pc_keys.hpp"
#include "platform/upper_case.hpp"
#include "viewer/exit_sequence.hpp"
#include "viewer/page.hpp"

namespace vz {

namespace {

using pc::is_extended;
namespace scan = pc::scan;

bool first_byte_is(const Key& k, std::uint8_t code) { return pc::is_ordinary(k, code); }

// Moves the text window's rows by one (the full screen width) and blanks the row uncovered.
void scroll_window(Program& p, bool up) {
  p.pc.video.scroll(p.view.TTA - 1, 0, p.view.TTB - 1, p.set.BBSP - 1, up, 0);
}

enum class Action { none, leave };

Action dispatch(Program& p) {
  ViewState& v = p.view;
  const Key& k = v.I;
  const int h = v.window_height();
  const int last_top = p.doc.ANZ - v.TTB + v.TTA;
  const auto whole_window = [&] {
    v.QWR1 = 1;
    v.QWR2 = static_cast<std::int16_t>(h);
  };
  if (first_byte_is(k, 32)) {
    SSAVER(p);
  } else if (first_byte_is(k, 27) || is_extended(k, scan::f10) || is_extended(k, scan::alt_x) || first_byte_is(k, 17)) {
    return Action::leave;
  } else if (is_extended(k, scan::up)) {
    if (v.TTX > 1) {
      --v.TTX;
      scroll_window(p, false);
      v.QWR1 = v.QWR2 = 1;
    }
  } else if (is_extended(k, scan::down)) {
    if (v.TTX < last_top) {
      ++v.TTX;
      scroll_window(p, true);
      v.QWR1 = v.QWR2 = static_cast<std::int16_t>(h);
    }
  } else if (is_extended(k, scan::page_up) || is_extended(k, scan::page_down)) {
    // A page step keeps one line of the old page; in a document that fits it draws nothing.
    if (h < p.doc.ANZ) {
      const int step = is_extended(k, scan::page_up) ? -(h - 1) : h - 1;
      v.TTX = static_cast<std::int16_t>(std::clamp(v.TTX + step, 1, last_top));
      whole_window();
    } else {
      v.QWR1 = 1;
      v.QWR2 = 0;
    }
  } else if (is_extended(k, scan::home)) {
    if (h < p.doc.ANZ) {
      v.TTX = 1;
      whole_window();
    }
  } else if (is_extended(k, scan::end)) {
    if (h < p.doc.ANZ) {
      v.TTX = static_cast<std::int16_t>(last_top);
      whole_window();
    }
  } else if (first_byte_is(k, 'H') || first_byte_is(k, '?') || is_extended(k, scan::f1)) {
    HILFE(p);
  } else if (first_byte_is(k, 'S') || is_extended(k, scan::f2) || is_extended(k, scan::f5)) {
    save_dialog(p);
  } else if (first_byte_is(k, 'D') || first_byte_is(k, 'P') || is_extended(k, scan::f9)) {
    print_dialog(p);
  }
  return Action::none;
}

}  // namespace

void main_loop(Program& p) {
  for (;;) {
    draw_window_rows(p);
    if (p.set.BBPR != 0) refresh_percentage(p);
    if (p.view.FIST == 0) {
      FADE(p, 1);
      p.view.FIST = 1;
    }
    p.view.I = upper_case(p.pc.keyboard.wait());
    if (dispatch(p) == Action::leave) break;
  }
  exit_sequence(p);
}

}  // namespace vz
