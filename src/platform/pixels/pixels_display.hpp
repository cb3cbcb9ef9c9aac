#pragma once
// The PC's picture drawn in a terminal that shows images (kitty graphics or sixel): the renderer's
// picture, centred and scaled by whole pixels, the border colour around it, sent in cheap steps.
// A terminal too small for the picture gets the text display until a resize makes room. Keys,
// signals, the alternate screen and the final text are the terminal display's.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pc/text_adapter.hpp"
#include "platform/pixels/painter.hpp"
#include "platform/pixels/protocol.hpp"
#include "platform/render/renderer.hpp"
#include "platform/terminal/frame_writer.hpp"
#include "platform/terminal/key_wait_display.hpp"
#include "platform/terminal/terminal_session.hpp"

namespace vz::pixels {

// When the next picture may be drawn, for a change at now_us: at most about 60 pictures a second,
// and one every kPaletteIntervalUs while the palette changes (a fade then takes a few whole
// pictures). 0: now.
struct PicturePacing {
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;
  static constexpr std::uint64_t kPaletteIntervalUs = 60'000;
  std::uint64_t last_us = 0;
  std::uint64_t last_palette_us = 0;
  bool any = false;
  std::uint64_t due(std::uint64_t now_us, bool palette_changed) const;
  void drawn(std::uint64_t now_us, bool palette_changed);
};

class PixelsDisplay final : public term::KeyWaitDisplay {
 public:
  // output_fd is the terminal the session writes to; answers are the session's.
  PixelsDisplay(TextAdapter& video, term::TerminalSession& session, term::TerminalTraits traits, Protocol protocol,
                int output_fd, const term::TerminalAnswers& answers);
  ~PixelsDisplay() override { finish(); }
  PixelsDisplay(const PixelsDisplay&) = delete;
  PixelsDisplay& operator=(const PixelsDisplay&) = delete;

  std::uint64_t present(std::uint64_t now_us) override;
  void present_now() override;
  std::uint64_t next_change_us() const override;
  // Takes the images off the screen, leaves the alternate screen, writes the PC screen's text on
  // the normal screen (the console's lines printed since it was last cleared, where the screen
  // still shows them) and gives the terminal back.
  void finish(std::span<const std::string> printed = {});
  // Whether the terminal was too small for the picture at some time (it showed text then).
  bool was_too_small() const { return was_too_small_; }

 private:
  void lay_out(bool ask_again);
  void draw(std::uint64_t now_us);
  bool depends_on_phase() const;
  // Whether the picture drawn last still shows the adapter at now_us (same generation, and the
  // blink and cursor phase the same where they show).
  bool up_to_date(std::uint64_t now_us) const;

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
  std::array<std::uint8_t, 192> drawn_palette_{};
  render::Phase drawn_phase_;
  bool phase_matters_ = false;
  std::uint64_t drawn_generation_ = 0;
  PicturePacing pacing_;
  bool drawn_ = false;
  bool on_alternate_screen_ = false;
  bool was_too_small_ = false;
  bool finished_ = false;
};

}  // namespace vz::pixels
