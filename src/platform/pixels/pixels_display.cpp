/*
 * Shows the PC's screen as a picture where one fits the terminal, and as text otherwise. lay_out
 * makes that choice and sets layout_, painter_ and showing_text_ together; it runs at
 * construction, after a redraw request from the session and when the font height changes. draw
 * then either writes a text frame or renders a picture and sends what the painter returns. draw
 * also records the blink phase it used, which phase_changed and next_change_us rely on.
 */
#include "platform/pixels/pixels_display.hpp"

#include "platform/pixels/pixel_escapes.hpp"
#include "platform/render/renderer.hpp"
#include "platform/terminal/escapes.hpp"
#include "platform/terminal/terminal_display.hpp"

namespace vz::pixels {

PixelsDisplay::PixelsDisplay(TextAdapter& video, term::TerminalSession& session, term::TerminalTraits traits,
                             Protocol protocol, int output_fd, const term::TerminalAnswers& answers,
                             bool alternate_screen)
    : video_(video),
      session_(session),
      protocol_(protocol),
      output_fd_(output_fd),
      answers_(answers),
      text_(traits),
      alternate_screen_(alternate_screen) {
  // For kitty the emergency bytes also delete the images, which a reset of the text state alone
  // would not cover.
  std::string emergency{vz::esc::kFrameReset};
  if (protocol_ == Protocol::kitty) emergency += esc::kKittyDeleteAll;
  session_.set_emergency_bytes(emergency);
  lay_out(false);
}

// Decides, for the terminal's size now, between the picture (at which scale, where) and text.
void PixelsDisplay::lay_out(bool ask_again) {
  size_ = session_.size();
  laid_out_font_height_ = video_.font_height();
  // The terminal is asked only when its window size lacks pixels, and the answer is kept for later
  // layouts.
  if (ask_again && !window_size_has_pixels(output_fd_)) answers_ = ask_pixel_size(session_);
  const TerminalPixels terminal = terminal_pixels(output_fd_, answers_);
  const std::optional<Layout> layout =
      layout_picture(terminal, render::kWidth, render::kHeight, render::kTextWidth, render::kTextHeight,
                     video_.font_height(), render::kBorderY, protocol_ == Protocol::sixel);
  std::string out;
  if (layout) {
    if (showing_text_) out += text_.reset();
    // An unchanged layout keeps its painter, but forget() still makes the next paint draw
    // everything.
    if (!layout_ || !(*layout == *layout_) || showing_text_) painter_ = make_painter(protocol_, *layout);
    painter_->forget();
    showing_text_ = false;
  } else {
    // The clearing bytes come from the painter, so they must be taken before it is destroyed.
    if (painter_) out += painter_->clear();
    painter_.reset();
    text_.invalidate();
    showing_text_ = true;
    small_width_ = terminal.width;
    small_height_ = terminal.height;
  }
  layout_ = layout;
  // Outside viewing the bytes are dropped; begin_viewing makes both the text and the painter start
  // afresh anyway.
  if (viewing_ && !out.empty()) session_.write(out);
}

bool PixelsDisplay::take_redraw(std::uint64_t /*now_us*/) {
  if (!session_.take_redraw()) return false;
  lay_out(true);
  return true;
}

// Blinking matters only for a visible cursor that lies on a cell or for a cell that blinks;
// otherwise no timed redraw is needed.
bool PixelsDisplay::depends_on_phase() const {
  return (video_.cursor_visible() && render::cursor_cell(video_) >= 0) || render::any_blinking_cell(video_);
}

bool PixelsDisplay::phase_changed(std::uint64_t now_us) const {
  return phase_matters_ && !(render::phase_at(now_us) == drawn_phase_);
}

// 0 means that no change is due, as in text mode or with nothing blinking.
std::uint64_t PixelsDisplay::next_change_us(std::uint64_t now_us) const {
  if (showing_text_ || !phase_matters_) return 0;
  return render::next_phase_change_us(now_us);
}

bool PixelsDisplay::begin_viewing() {
  std::string enter;
  std::string leave;
  if (!alternate_screen_) {
    // Images are not part of the frame writer's erase: the screen is cleared before the first.
    enter += vz::esc::kResetColours;
    enter += vz::esc::kEraseScreen;
  }
  if (protocol_ == Protocol::sixel) {
    enter += esc::kSixelCursorRight;
    leave += esc::kSixelCursorBelow;
  }
  viewing_ = term::begin_terminal_viewing(session_, alternate_screen_, enter, leave);
  // Neither the text nor the painter may count on earlier output once viewing begins, so both are
  // told to draw in full.
  text_.invalidate();
  if (painter_) painter_->forget();
  return viewing_;
}

void PixelsDisplay::draw(std::uint64_t now_us) {
  // Scrolls are taken on each draw, although only the text path uses them.
  const auto scrolls = video_.take_scrolls();
  // Text rows of another height may lie on terminal rows at another position.
  if (video_.font_height() != laid_out_font_height_) lay_out(false);
  // Tested after the layout above, which may just have switched between picture and text.
  if (showing_text_) {
    phase_matters_ = false;
    session_.write(text_.frame(video_, scrolls, size_.rows, size_.columns));
    if (text_.cursor_style_sent()) session_.note_cursor_style_changed();
    return;
  }
  phase_matters_ = depends_on_phase();
  // With nothing blinking, a fixed phase is used, so the passing of time alone does not alter the
  // picture.
  drawn_phase_ = phase_matters_ ? render::phase_at(now_us) : render::Phase{};
  const render::Picture picture = render::render(video_, drawn_phase_);
  const std::string bytes = painter_->paint(picture, TextRows{video_.rows(), video_.font_height()});
  if (bytes.empty()) return;
  // The synchronised update lets a terminal that supports it show all changed bands at once.
  std::string out{vz::esc::kBeginSync};
  out += vz::esc::kHideCursor;
  out += bytes;
  out += vz::esc::kEndSync;
  session_.write(out);
}

// Removes the picture or resets the text first, because the session is closed right after with the
// final lines.
void PixelsDisplay::end(std::span<const std::string> final_lines) {
  std::string out;
  if (showing_text_) {
    out = text_.reset();
  } else if (painter_) {
    out = painter_->clear();
    // A picture hides the cursor, which the terminal does not show again by itself.
    out += vz::esc::kShowCursor;
  }
  session_.write(out);
  session_.close(term::final_text(final_lines));
}

}  // namespace vz::pixels
