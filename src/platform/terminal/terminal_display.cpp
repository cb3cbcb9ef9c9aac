#include "platform/terminal/terminal_display.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/posix/steady_stopwatch.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

TerminalTraits traits_from_environment() {
  const char* colorterm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  TerminalTraits traits;
  const std::string_view ct = colorterm != nullptr ? colorterm : "";
  traits.direct_colour = ct == "truecolor" || ct == "24bit";
  traits.cursor_shapes = term == nullptr || std::string_view(term) != "linux";
  return traits;
}

std::string emergency_bytes(TerminalTraits) {
  std::string out;
  out += esc::kEndSync;
  out += esc::kResetScrollRegion;
  out += esc::kResetColours;
  out += esc::kShowCursor;
  out += esc::kEraseScreen;
  return out;
}

TerminalDisplay::TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits)
    : video_(video), session_(session), writer_(traits), size_(session.size()) {
  session_.set_emergency_bytes(emergency_bytes(traits));
}

std::uint64_t TerminalDisplay::present(std::uint64_t now_us) {
  if (finished_) return 0;
  const bool redraw = session_.take_redraw();
  if (redraw) {
    size_ = session_.size();
    writer_.invalidate();
    draw(now_us);
    return 0;
  }
  if (drawn_ && video_.generation() == drawn_generation_) return 0;
  if (drawn_ && now_us < last_frame_us_ + kFrameIntervalUs) return last_frame_us_ + kFrameIntervalUs;
  draw(now_us);
  return 0;
}

void TerminalDisplay::present_now() {
  if (finished_) return;
  if (session_.take_redraw()) {
    size_ = session_.size();
    writer_.invalidate();
  } else if (drawn_ && video_.generation() == drawn_generation_) {
    return;
  }
  draw(steady_now_us());
}

void TerminalDisplay::draw(std::uint64_t now_us) {
  const auto scrolls = video_.take_scrolls();
  session_.write(writer_.frame(video_, scrolls, size_.rows, size_.columns));
  if (writer_.cursor_style_sent()) session_.note_cursor_style_changed();
  drawn_generation_ = video_.generation();
  last_frame_us_ = now_us;
  drawn_ = true;
}

void TerminalDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  size_ = session_.size();
  session_.close(writer_.farewell(video_, size_.rows, size_.columns));
}

}  // namespace vz::term
