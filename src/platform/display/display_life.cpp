/*
 * Decides for each presentation whether a frame is drawn now, later or not at all, and leaves the
 * drawing itself to the Screen. present and present_now both take the redraw request first, then
 * throw if the end was asked for, then skip a picture that is up to date. Only present also asks
 * the pacing, and it returns the time at which the frame is due, or 0 when none is being held
 * back. After finish, presentations do nothing.
 */
#include "platform/display/display_life.hpp"

#include <array>
#include <utility>

#include "pc/cp437.hpp"
#include "platform/console/console_text.hpp"

namespace vz::display {

bool shows_something(const TextAdapter& video) {
  if (!(video.palette(video.border_entry()) == Rgb666{})) return true;
  std::array<bool, 16> black{};
  // Black is judged by the colours now in the palette, so text faded fully to black counts as
  // nothing shown.
  for (std::size_t c = 0; c < 16; ++c) black[c] = video.colour_rgb(static_cast<int>(c)) == Rgb666{};
  const bool blinking = video.blinking();
  for (const Cell cell : video.cells()) {
    if (!black[static_cast<std::size_t>(background_colour(cell.attr, blinking))]) return true;
    if (!black[cell.attr & 15u] && cp437::glyph(cell.ch) != U' ') return true;
  }
  return false;
}

std::uint64_t Pacing::due(std::uint64_t now_us, bool palette_changed) const {
  if (!any) return 0;
  if (now_us < last_us + kFrameIntervalUs) return last_us + kFrameIntervalUs;
  // With a frame and a palette step both drawn at 100000, a change at 120000 is past the frame
  // limit (116667): a palette change waits until 160000, any other is drawn at once.
  if (palette_changed && now_us < last_palette_us + kPaletteIntervalUs) return last_palette_us + kPaletteIntervalUs;
  return 0;
}

void Pacing::drawn(std::uint64_t now_us, bool palette_changed) {
  any = true;
  last_us = now_us;
  if (palette_changed) last_palette_us = now_us;
}

DisplayLife::DisplayLife(TextAdapter& video, Screen& screen, std::function<std::uint64_t()> clock)
    : video_(video), screen_(screen), clock_(std::move(clock)) {}

void DisplayLife::end_if_asked() const {
  if (screen_.end_requested()) throw EndRequested{};
}

bool DisplayLife::up_to_date(std::uint64_t now_us) const {
  return drawn_ && video_.generation() == drawn_generation_ && !screen_.phase_changed(now_us);
}

bool DisplayLife::palette_changed() const {
  return screen_.paces_palette() && video_.read_palette_block() != drawn_palette_;
}

std::uint64_t DisplayLife::present(std::uint64_t now_us) {
  if (finished_) return 0;
  const bool redraw = screen_.take_redraw(now_us);
  end_if_asked();
  if (!redraw) {
    if (up_to_date(now_us)) return 0;
    if (const std::uint64_t due = pacing_.due(now_us, palette_changed()); due != 0) return due;
  }
  draw(now_us);
  return 0;
}

void DisplayLife::present_now() {
  if (finished_) return;
  const std::uint64_t now = clock_();
  const bool redraw = screen_.take_redraw(now);
  end_if_asked();
  if (redraw || !up_to_date(now)) draw(now);
}

std::uint64_t DisplayLife::next_change_us() const {
  if (finished_) return 0;
  return screen_.next_change_us(clock_());
}

void DisplayLife::draw(std::uint64_t now_us) {
  // Compared before drawn_palette_ is overwritten below; afterwards the answer would be false.
  const bool palette_paced = palette_changed();
  drawn_generation_ = video_.generation();
  drawn_palette_ = video_.read_palette_block();
  // Set even if nothing reaches the display, so a screen still black is not examined again until
  // something changes.
  drawn_ = true;
  pacing_.drawn(now_us, palette_paced);
  if (!viewing_) {
    if (screen_.waits_for_something_shown() && !shows_something(video_)) {
      // What scrolled on a screen nobody sees yet is drawn whole when the viewing starts.
      video_.take_scrolls();
      return;
    }
    viewing_ = screen_.begin_viewing();
    if (!viewing_) return;
  }
  screen_.draw(now_us);
  // The pace counts from the end of the picture: one that took longer than the interval to make
  // and send (a large scale) must not make every later step of a fade a picture of its own.
  pacing_.drawn(clock_(), palette_paced);
}

void DisplayLife::finish(std::span<const std::string> printed) {
  if (finished_) return;
  // Set before the screen ends, so the destructor's call cannot end it a second time.
  finished_ = true;
  const std::vector<std::string> lines = console_lines_shown(video_, printed);
  screen_.end(lines);
}

}  // namespace vz::display
