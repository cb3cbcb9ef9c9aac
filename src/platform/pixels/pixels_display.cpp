#include "platform/pixels/pixels_display.hpp"

#include "platform/pixels/pixel_escapes.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/terminal/escapes.hpp"
#include "platform/terminal/terminal_display.hpp"

namespace vz::pixels {

std::uint64_t PicturePacing::due(std::uint64_t now_us, bool palette_changed) const {
  if (!any) return 0;
  if (now_us < last_us + kFrameIntervalUs) return last_us + kFrameIntervalUs;
  if (palette_changed && now_us < last_palette_us + kPaletteIntervalUs) return last_palette_us + kPaletteIntervalUs;
  return 0;
}

void PicturePacing::drawn(std::uint64_t now_us, bool palette_changed) {
  any = true;
  last_us = now_us;
  if (palette_changed) last_palette_us = now_us;
}

PixelsDisplay::PixelsDisplay(TextAdapter& video, term::TerminalSession& session, term::TerminalTraits traits,
                             Protocol protocol, int output_fd, const TerminalAnswers& answers)
    : video_(video), session_(session), protocol_(protocol), output_fd_(output_fd), answers_(answers), text_(traits) {
  std::string emergency{vz::esc::kFrameReset};
  if (protocol_ == Protocol::kitty) emergency += esc::kKittyDeleteAll;
  session_.set_emergency_bytes(emergency);
  lay_out(false);
}

// Decides, for the terminal's size now, between the picture (at which scale, where) and text.
void PixelsDisplay::lay_out(bool ask_again) {
  size_ = session_.size();
  laid_out_font_height_ = video_.font_height();
  if (ask_again && !window_size_has_pixels(output_fd_)) {
    const TerminalAnswers size = ask_terminal(session_, false, true);
    answers_.text_width = size.text_width;
    answers_.text_height = size.text_height;
    answers_.cell_width = size.cell_width;
    answers_.cell_height = size.cell_height;
  }
  const TerminalPixels terminal = terminal_pixels(output_fd_, answers_);
  const std::optional<Layout> layout =
      layout_picture(terminal, render::kWidth, render::kHeight, render::kTextWidth, render::kTextHeight,
                     video_.font_height(), render::kBorderY, protocol_ == Protocol::sixel);
  std::string out;
  if (layout) {
    if (showing_text_) out += text_.reset();
    if (!layout_ || !(*layout == *layout_) || showing_text_) painter_ = make_painter(protocol_, *layout);
    painter_->forget();
    showing_text_ = false;
  } else {
    if (painter_) out += painter_->clear();
    painter_.reset();
    text_.invalidate();
    showing_text_ = true;
    was_too_small_ = true;
  }
  layout_ = layout;
  if (on_alternate_screen_ && !out.empty()) session_.write(out);
}

bool PixelsDisplay::depends_on_phase() const {
  if (video_.cursor_visible() && video_.cursor_row() >= 0 && video_.cursor_row() < video_.rows() &&
      video_.cursor_column() >= 0 && video_.cursor_column() < video_.columns())
    return true;
  if (!video_.blinking()) return false;
  for (int i = 0; i < video_.cell_count(); ++i)
    if ((video_.cell(i).attr & 0x80) != 0) return true;
  return false;
}

bool PixelsDisplay::up_to_date(std::uint64_t now_us) const {
  const bool phase_changed = phase_matters_ && !(render::phase_at(now_us) == drawn_phase_);
  return drawn_ && video_.generation() == drawn_generation_ && !phase_changed;
}

std::uint64_t PixelsDisplay::next_change_us() const {
  if (finished_ || showing_text_ || !phase_matters_) return 0;
  return render::next_phase_change_us(steady_now_us());
}

std::uint64_t PixelsDisplay::present(std::uint64_t now_us) {
  if (finished_) return 0;
  if (session_.take_redraw()) {
    lay_out(true);
    draw(now_us);
    return 0;
  }
  if (up_to_date(now_us)) return 0;
  if (const std::uint64_t due = pacing_.due(now_us, !showing_text_ && video_.read_palette_block() != drawn_palette_);
      due != 0)
    return due;
  draw(now_us);
  return 0;
}

void PixelsDisplay::present_now() {
  if (finished_) return;
  const std::uint64_t now = steady_now_us();
  if (session_.take_redraw()) {
    lay_out(true);
  } else if (up_to_date(now)) {
    return;
  }
  draw(now);
}

void PixelsDisplay::draw(std::uint64_t now_us) {
  const auto scrolls = video_.take_scrolls();
  drawn_generation_ = video_.generation();
  drawn_ = true;
  pacing_.drawn(now_us, false);
  // Text rows of another height may lie on terminal rows at another position.
  if (video_.font_height() != laid_out_font_height_) lay_out(false);
  if (!on_alternate_screen_) {
    if (!term::shows_something(video_)) return;
    std::string enter{vz::esc::kEnterAlternateScreen};
    enter += vz::esc::kAlternateScrollOn;
    std::string leave{vz::esc::kAlternateScrollOff};
    if (protocol_ == Protocol::sixel) {
      enter += esc::kSixelCursorRight;
      leave.insert(0, esc::kSixelCursorBelow);
    }
    leave += vz::esc::kLeaveAlternateScreen;
    on_alternate_screen_ = session_.set_mode(enter, leave);
    text_.invalidate();
    if (painter_) painter_->forget();
  }
  if (showing_text_) {
    phase_matters_ = false;
    session_.write(text_.frame(video_, scrolls, size_.rows, size_.columns));
    if (text_.cursor_style_sent()) session_.note_cursor_style_changed();
    return;
  }
  phase_matters_ = depends_on_phase();
  drawn_phase_ = phase_matters_ ? render::phase_at(now_us) : render::Phase{};
  const std::array<std::uint8_t, 192> palette = video_.read_palette_block();
  const bool palette_changed = palette != drawn_palette_;
  if (palette_changed) pacing_.drawn(now_us, true);
  drawn_palette_ = palette;
  const render::Picture picture = render::render(video_, drawn_phase_);
  const std::string bytes = painter_->paint(picture, TextRows{video_.rows(), video_.font_height()});
  if (bytes.empty()) return;
  std::string out{vz::esc::kBeginSync};
  out += vz::esc::kHideCursor;
  out += bytes;
  out += vz::esc::kEndSync;
  session_.write(out);
  // The pace counts from the end of the picture: one that took longer than the interval to make
  // and send (a large scale) must not make every later step of a fade a picture of its own.
  pacing_.drawn(steady_now_us(), palette_changed);
}

void PixelsDisplay::finish(std::span<const std::string> printed) {
  if (finished_) return;
  finished_ = true;
  std::string out;
  if (showing_text_)
    out = text_.reset();
  else if (painter_)
    out = painter_->clear();
  session_.write(out);
  session_.close(term::final_text(video_, printed));
}

}  // namespace vz::pixels
