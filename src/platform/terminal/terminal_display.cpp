#include "platform/terminal/terminal_display.hpp"

#include <cstdlib>
#include <string_view>

#include "pc/cp437.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/terminal/escapes.hpp"
#include "platform/terminal/terminfo.hpp"

namespace vz::term {

namespace {

std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool double_width_lines_drawn() {
  const std::string_view forced = env("VIDEZIZA_DOUBLE_WIDTH");
  if (forced == "1") return true;
  if (forced == "0") return false;
  // A multiplexer inside such a terminal keeps its variables but draws no double-width lines.
  if (!env("TMUX").empty() || !env("STY").empty()) return false;
  for (const char* name : {"XTERM_VERSION", "KONSOLE_VERSION", "WT_SESSION", "MLTERM"})
    if (!env(name).empty()) return true;
  return false;
}

}  // namespace

TerminalChoice terminal_from_environment() {
  TerminalChoice choice;
  const std::string_view colorterm = env("COLORTERM");
  const TerminfoFacts facts = read_terminfo(std::getenv("TERM"));
  // A terminal type the database does not know is taken for a modern one.
  if (colorterm == "truecolor" || colorterm == "24bit")
    choice.traits.depth = ColourDepth::direct;
  else if (facts.known && facts.colours < 256)
    choice.traits.depth = env("TERM") == "linux" ? ColourDepth::pc16 : ColourDepth::ansi16;
  else
    choice.traits.depth = ColourDepth::indexed;
  choice.cursor_addressing = !facts.known || facts.cursor_addressing;
  choice.traits.cursor_shapes = env("TERM") != "linux";
  choice.traits.double_width_lines = double_width_lines_drawn();
  return choice;
}

std::string emergency_bytes(TerminalTraits) {
  std::string out;
  out += esc::kEndSync;
  out += esc::kResetScrollRegion;
  out += esc::kResetColours;
  out += esc::kShowCursor;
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

// Whether the PC screen shows anything but black: until it does, the shell's screen stays, so a
// start that ends with a message leaves only that message below the command.
bool TerminalDisplay::something_to_see() const {
  if (!(video_.palette(video_.border_entry()) == Rgb666{})) return true;
  for (int i = 0; i < video_.cell_count(); ++i) {
    const Cell cell = video_.cell(i);
    const int background = background_colour(cell.attr, video_.blinking());
    if (!(video_.colour_rgb(background) == Rgb666{})) return true;
    if (cp437::glyph(cell.ch) != U' ' && !(video_.colour_rgb(cell.attr & 15) == Rgb666{})) return true;
  }
  return false;
}

void TerminalDisplay::draw(std::uint64_t now_us) {
  const auto scrolls = video_.take_scrolls();
  drawn_generation_ = video_.generation();
  last_frame_us_ = now_us;
  drawn_ = true;
  if (!on_alternate_screen_) {
    if (!something_to_see()) return;
    std::string enter{esc::kEnterAlternateScreen};
    enter += esc::kAlternateScrollOn;
    std::string leave{esc::kAlternateScrollOff};
    leave += esc::kLeaveAlternateScreen;
    on_alternate_screen_ = session_.set_mode(enter, leave);
    writer_.invalidate();
  }
  session_.write(writer_.frame(video_, scrolls, size_.rows, size_.columns));
  if (writer_.cursor_style_sent()) session_.note_cursor_style_changed();
}

void TerminalDisplay::finish() {
  if (finished_) return;
  finished_ = true;
  // Before the alternate screen is left: the scroll region belongs to the terminal, not to a screen.
  session_.write(writer_.reset());
  session_.close(console_text(video_));
}

}  // namespace vz::term
