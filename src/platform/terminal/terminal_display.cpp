#include "platform/terminal/terminal_display.hpp"

#include "pc/cp437.hpp"
#include "platform/console/console_text.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

TerminalDisplay::TerminalDisplay(TextAdapter& video, TerminalSession& session, TerminalTraits traits,
                                 bool alternate_screen)
    : video_(video), session_(session), writer_(traits), size_(session.size()), alternate_screen_(alternate_screen) {
  // A way out that cannot wait for the display (a signal) resets what frames set; the session adds
  // the undoing of the modes it set.
  session_.set_emergency_bytes(esc::kFrameReset);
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

std::string final_text(const TextAdapter& video, std::span<const std::string> printed) {
  std::string text;
  for (const std::string& line : console_lines_shown(video, printed)) {
    text += line;
    text += esc::kNextRow;
  }
  return text;
}

bool shows_something(const TextAdapter& video) {
  if (!(video.palette(video.border_entry()) == Rgb666{})) return true;
  for (int i = 0; i < video.cell_count(); ++i) {
    const Cell cell = video.cell(i);
    const int background = background_colour(cell.attr, video.blinking());
    if (!(video.colour_rgb(background) == Rgb666{})) return true;
    if (cp437::glyph(cell.ch) != U' ' && !(video.colour_rgb(cell.attr & 15) == Rgb666{})) return true;
  }
  return false;
}

void TerminalDisplay::draw(std::uint64_t now_us) {
  const auto scrolls = video_.take_scrolls();
  drawn_generation_ = video_.generation();
  last_frame_us_ = now_us;
  drawn_ = true;
  if (!viewing_) {
    if (!shows_something(video_)) return;
    if (alternate_screen_) {
      std::string enter{esc::kEnterAlternateScreen};
      enter += esc::kAlternateScrollOn;
      std::string leave{esc::kAlternateScrollOff};
      leave += esc::kLeaveAlternateScreen;
      viewing_ = session_.set_mode(enter, leave);
    } else {
      // The first frame clears the screen; every way out clears it again (a suspension too, after
      // which the frame is drawn anew), so nothing of the document stays behind.
      std::string clear{esc::kResetColours};
      clear += esc::kEraseScreen;
      viewing_ = session_.set_mode({}, clear);
    }
    writer_.invalidate();
  }
  writer_.allow_margins(session_.left_right_margins());
  session_.write(writer_.frame(video_, scrolls, size_.rows, size_.columns));
  if (writer_.cursor_style_sent()) session_.note_cursor_style_changed();
}

void TerminalDisplay::finish(std::span<const std::string> printed) {
  if (finished_) return;
  finished_ = true;
  // Before the alternate screen is left: the scroll region belongs to the terminal, not to a screen.
  session_.write(writer_.reset());
  session_.close(final_text(video_, printed));
}

}  // namespace vz::term
