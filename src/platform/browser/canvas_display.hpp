#pragma once
// The text adapter on the page: the renderer's picture drawn into the page's canvas (only the
// part that changed is sent), and the screen's characters as text rows for the layer over it.
// Frames at most about 60 a second while the program works, at once before it waits for a key,
// and when blinking text or the cursor turns over; nothing when nothing changed.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/browser/page_screen.hpp"
#include "platform/presenter.hpp"
#include "platform/render/renderer.hpp"

namespace vz::browser {

class CanvasDisplay final : public Presenter {
 public:
  static constexpr std::uint64_t kFrameIntervalUs = 16'667;

  explicit CanvasDisplay(const TextAdapter& video);
  std::uint64_t present(std::uint64_t now_us) override;
  // Presents any change at once, whatever the frame rate; used before waiting for a key.
  void present_now(std::uint64_t now_us);
  int frames() const { return frames_; }
  const TextAdapter& video() const { return video_; }

 private:
  bool stale(std::uint64_t now_us) const;
  void draw(std::uint64_t now_us);

  const TextAdapter& video_;
  render::Picture shown_;
  std::vector<std::uint8_t> rgba_;  // the changed part in the canvas's own byte order
  std::vector<std::string> rows_;
  std::uint64_t generation_ = 0;
  render::Phase phase_;
  bool drawn_ = false;
  std::uint64_t last_frame_us_ = 0;
  int frames_ = 0;
};

}  // namespace vz::browser
