#pragma once
// The PC's picture drawn in a terminal that shows images (kitty graphics or sixel): the renderer's
// picture, centred and scaled by whole pixels, the border colour around it, sent in cheap steps.
// A terminal too small for the picture gets the text display until a resize makes room. The
// screen of a display life (platform/display); keys and signals are the terminal's.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pc/text_adapter.hpp"
#include "platform/display/display_life.hpp"
#include "platform/pixels/painter.hpp"
#include "platform/pixels/protocol.hpp"
#include "platform/render/renderer.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::pixels {

class PixelsDisplay final : public display::Screen {
 public:
  // output_fd is the terminal the session writes to; answers are the session's;
  // alternate_screen whether the terminal has one (else the viewing clears the screen).
  PixelsDisplay(TextAdapter& video, term::TerminalSession& session, term::TerminalTraits traits, Protocol protocol,
                int output_fd, const term::TerminalAnswers& answers, bool alternate_screen);
  PixelsDisplay(const PixelsDisplay&) = delete;
  PixelsDisplay& operator=(const PixelsDisplay&) = delete;

  bool take_redraw(std::uint64_t now_us) override;
  bool phase_changed(std::uint64_t now_us) const override;
  std::uint64_t next_change_us(std::uint64_t now_us) const override;
  bool paces_palette() const override { return !showing_text_; }
  bool begin_viewing() override;
  void draw(std::uint64_t now_us) override;
  // Takes the images off the screen, leaves the alternate screen, writes the final lines and
  // gives the terminal back, the cursor shown again.
  void end(std::span<const std::string> final_lines) override;
  // Whether the terminal was too small for the picture when the program ended (it showed text).
  bool too_small_at_end() const { return showing_text_; }
  // The pixels the terminal had when it was last too small, 0 x 0 when it never was.
  int small_width() const { return small_width_; }
  int small_height() const { return small_height_; }

 private:
  void lay_out(bool ask_again);
  bool depends_on_phase() const;

  TextAdapter& video_;
  term::TerminalSession& session_;
  Protocol protocol_;
  int output_fd_;
  term::TerminalAnswers answers_;
  term::FrameWriter text_;
  std::optional<Layout> layout_;
  std::unique_ptr<Painter> painter_;
  bool showing_text_ = false;
  int laid_out_font_height_ = 0;
  term::TerminalSize size_;
  render::Phase drawn_phase_;
  bool phase_matters_ = false;
  bool alternate_screen_;
  bool viewing_ = false;
  int small_width_ = 0;
  int small_height_ = 0;
};

}  // namespace vz::pixels
