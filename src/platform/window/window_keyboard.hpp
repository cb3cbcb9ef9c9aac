#pragma once
// The keyboard of the window display: keys typed in the window, as DOS keys.
#include "platform/keyboard.hpp"
#include "platform/window/window_display.hpp"

namespace vz::window {

class WindowKeyboard final : public Keyboard {
 public:
  explicit WindowKeyboard(WindowDisplay& display) : display_(display) {}
  std::optional<Key> poll() override { return display_.poll_key(); }
  Key wait() override { return display_.wait_key(); }

 private:
  WindowDisplay& display_;
};

}  // namespace vz::window
