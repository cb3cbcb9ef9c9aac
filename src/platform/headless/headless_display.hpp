#pragma once
// The display of the headless machine, as small as a display can be: it shows the adapter by
// noting each frame the display life presents (the time, the screen's text), and a test plays
// the person in front of it (a resize, a close button).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/display/display_life.hpp"

namespace vz {

class HeadlessScreen final : public display::Screen {
 public:
  explicit HeadlessScreen(const TextAdapter& video) : video_(video) {}

  bool take_redraw(std::uint64_t /*now_us*/) override {
    const bool asked = redraw_asked;
    redraw_asked = false;
    return asked;
  }
  bool begin_viewing() override {
    ++viewings;
    return true;
  }
  // The adapter's scrolls stay with it: the tests of scrolling read them.
  void draw(std::uint64_t now_us) override;
  bool end_requested() const override { return end_asked; }
  void end(std::span<const std::string> final_lines) override {
    ++ends;
    final_text.assign(final_lines.begin(), final_lines.end());
  }

  // What the person does.
  bool redraw_asked = false;  // the screen was resized
  bool end_asked = false;     // the close button

  // What was shown: the time of each frame, the first row's text in the last, the final text.
  std::vector<std::uint64_t> frames;
  std::string top_row;
  int viewings = 0;
  int ends = 0;
  std::vector<std::string> final_text;

 private:
  const TextAdapter& video_;
};

}  // namespace vz
