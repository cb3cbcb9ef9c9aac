#pragma once
// The text adapter on the page, as a Screen of the one display life: the renderer's picture drawn
// into the page's canvas (only the part that changed is sent), and the screen's characters as text
// rows for the layer over it. Blinking text and the cursor change it by themselves, where they
// show.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/browser/page_screen.hpp"
#include "platform/display/display_life.hpp"
#include "platform/render/renderer.hpp"

namespace vz::browser {

class CanvasDisplay final : public display::Screen {
 public:
  explicit CanvasDisplay(TextAdapter& video) : video_(video) {}

  // The canvas follows the page's size by itself (the page scales it): nothing to draw anew.
  bool take_redraw(std::uint64_t /*now_us*/) override { return false; }
  bool phase_changed(std::uint64_t now_us) const override;
  std::uint64_t next_change_us(std::uint64_t now_us) const override;
  // The page shows its canvas from the start.
  bool waits_for_something_shown() const override { return false; }
  bool begin_viewing() override { return true; }
  void draw(std::uint64_t now_us) override;
  // The end text stays on the canvas, as on the PC's screen.
  void end(std::span<const std::string> final_lines) override;

  int frames() const { return frames_; }

 private:
  void draw_in(render::Phase phase);

  TextAdapter& video_;
  render::Picture shown_;
  std::vector<std::uint8_t> rgba_;  // the changed part in the canvas's own byte order
  std::vector<std::string> rows_;
  render::Phase phase_;
  bool drawn_ = false;
  int frames_ = 0;
};

}  // namespace vz::browser
