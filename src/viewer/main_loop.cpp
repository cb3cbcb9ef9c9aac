#include "viewer/main_loop.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "core/program.hpp"
#include "effects/fade.hpp"
#include "effects/screensaver.hpp"
#include "help/help_panel.hpp"
#include "output/print.hpp"
#include "output/save.hpp"
#include "pc/pc_keys.hpp"
#include "pc/upper_case.hpp"
#include "viewer/exit_sequence.hpp"
#include "viewer/page.hpp"

namespace vz {

namespace {

enum class Command { screensaver, leave, line_up, line_down, page_up, page_down, home, end, help, save, print };

// One row of the key table: an ordinary key matches on its first byte (the key is one byte), an
// extended key on its scan code.
struct KeyBinding {
  bool extended;
  std::uint8_t code;
  Command command;
};

constexpr KeyBinding ordinary(std::uint8_t code, Command c) {
  return {false, code, c};
}
constexpr KeyBinding extended(std::uint8_t scan, Command c) {
  return {true, scan, c};
}

// The key table, tested in this order; the keys arrive upper-cased.
constexpr std::array kKeyTable{
    ordinary(pc::code::space, Command::screensaver),
    ordinary(pc::code::esc, Command::leave),
    extended(pc::scan::f10, Command::leave),
    extended(pc::scan::alt_x, Command::leave),
    ordinary(pc::code::ctrl_q, Command::leave),
    extended(pc::scan::up, Command::line_up),
    extended(pc::scan::down, Command::line_down),
    extended(pc::scan::page_up, Command::page_up),
    extended(pc::scan::page_down, Command::page_down),
    extended(pc::scan::home, Command::home),
    extended(pc::scan::end, Command::end),
    ordinary('H', Command::help),
    ordinary('?', Command::help),
    extended(pc::scan::f1, Command::help),
    ordinary('S', Command::save),
    extended(pc::scan::f2, Command::save),
    extended(pc::scan::f5, Command::save),
    ordinary('D', Command::print),
    ordinary('P', Command::print),
    extended(pc::scan::f9, Command::print),
};

std::optional<Command> command_of(const Key& k) {
  for (const KeyBinding& b : kKeyTable)
    if (b.extended ? pc::is_extended(k, b.code) : pc::is_ordinary(k, b.code)) return b.command;
  return std::nullopt;
}

// Moves the text window's rows by one (the full screen width) and blanks the row uncovered.
void scroll_window(Program& p, bool up) {
  p.pc.video.scroll(p.view.TTA - 1, 0, p.view.TTB - 1, p.set.BBSP - 1, up, 0);
}

// Carries out one command; false when the viewer is to be left.
bool run_command(Program& p, Command command) {
  ViewState& v = p.view;
  const int h = v.window_height();
  const int last_top = p.doc.ANZ - v.TTB + v.TTA;
  const bool document_fits = h >= p.doc.ANZ;
  const auto whole_window = [&] {
    v.QWR1 = 1;
    v.QWR2 = static_cast<std::int16_t>(h);
  };
  switch (command) {
    case Command::screensaver: SSAVER(p); break;
    case Command::leave: return false;
    case Command::line_up:
      if (v.TTX > 1) {
        --v.TTX;
        scroll_window(p, false);
        v.QWR1 = v.QWR2 = 1;
      }
      break;
    case Command::line_down:
      if (v.TTX < last_top) {
        ++v.TTX;
        scroll_window(p, true);
        v.QWR1 = v.QWR2 = static_cast<std::int16_t>(h);
      }
      break;
    case Command::page_up:
    case Command::page_down:
      // A page step keeps one line of the old page; in a document that fits it draws nothing.
      if (document_fits) {
        v.QWR1 = 1;
        v.QWR2 = 0;
      } else {
        const int step = command == Command::page_up ? -(h - 1) : h - 1;
        v.TTX = static_cast<std::int16_t>(std::clamp(v.TTX + step, 1, last_top));
        whole_window();
      }
      break;
    case Command::home:
    case Command::end:
      if (!document_fits) {
        v.TTX = static_cast<std::int16_t>(command == Command::home ? 1 : last_top);
        whole_window();
      }
      break;
    case Command::help: HILFE(p); break;
    case Command::save: save_dialog(p); break;
    case Command::print: print_dialog(p); break;
  }
  return true;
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
    // The whole key is upper-cased, the scan code of an extended key too, as the PC program did:
    // a scan code from 97 to 122 loses 32 and acts as that key, so Alt+F1 (0, 104 'h') moves up
    // (0, 72 'H'), Ctrl+F10 (0, 103) goes home (0, 71), Ctrl+F6 (0, 99) prints as F9 (0, 67) and
    // Ctrl+F7 (0, 100) leaves as F10 (0, 68). Keep it: users of the PC program had these keys.
    p.view.I = upper_case(p.pc.keyboard.wait());
    const std::optional<Command> command = command_of(p.view.I);
    if (command && !run_command(p, *command)) break;
  }
  exit_sequence(p);
}

}  // namespace vz
