#include "platform/terminal/terminal_display.hpp"

#include "platform/terminal/escapes.hpp"

namespace vz::term {

std::string final_text(std::span<const std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += esc::kNextRow;
  }
  return text;
}

bool begin_terminal_viewing(TerminalSession& session, bool alternate_screen, std::string_view enter,
                            std::string_view leave) {
  std::string set;
  std::string undo{leave};
  if (alternate_screen) {
    set = esc::kEnterAlternateScreen;
    set += esc::kAlternateScrollOn;
    undo += esc::kAlternateScrollOff;
    undo += esc::kLeaveAlternateScreen;
  } else {
    // The first frame clears the screen itself.
    undo += esc::kResetColours;
    undo += esc::kEraseScreen;
  }
  set += enter;
  return session.set_mode(set, undo);
}

TerminalDisplay::TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits,
                                 bool alternate_screen)
    : video_(video), session_(session), writer_(traits), size_(session.size()), alternate_screen_(alternate_screen) {
  // A way out that cannot wait for the display (a signal) resets what frames set; the session adds
  // the undoing of the modes it set.
  session_.set_emergency_bytes(esc::kFrameReset);
}

bool TerminalDisplay::take_redraw(std::uint64_t /*now_us*/) {
  if (!session_.take_redraw()) return false;
  size_ = session_.size();
  writer_.invalidate();
  return true;
}

bool TerminalDisplay::begin_viewing() {
  writer_.invalidate();
  return begin_terminal_viewing(session_, alternate_screen_);
}

void TerminalDisplay::draw(std::uint64_t /*now_us*/) {
  writer_.allow_margins(session_.answers().left_right_margins());
  session_.write(writer_.frame(video_, video_.take_scrolls(), size_.rows, size_.columns));
  if (writer_.cursor_style_sent()) session_.note_cursor_style_changed();
}

void TerminalDisplay::end(std::span<const std::string> final_lines) {
  // Before the alternate screen is left: the scroll region belongs to the terminal, not to a screen.
  session_.write(writer_.reset());
  session_.close(final_text(final_lines));
}

}  // namespace vz::term
