#pragma once
// The keyboard of the window display: keys typed in the window, as DOS keys. A wait presents the
// display through its life and sleeps until an event comes or the screen changes by itself.
#include "platform/display/display_life.hpp"
#include "platform/keyboard.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "platform/window/window_display.hpp"

namespace vz::window {

class WindowKeyboard final : public Keyboard {
 public:
  WindowKeyboard(display::DisplayLife& life, WindowDisplay& window) : life_(life), window_(window) {}
  std::optional<Key> poll() override {
    life_.present(steady_now_us());
    return window_.next_key();
  }
  Key wait() override {
    window_.pump();
    for (;;) {
      life_.present_now();
      if (window_.has_key()) return *window_.next_key();
      window_.wait_event(life_.next_change_us());
    }
  }

 private:
  display::DisplayLife& life_;
  WindowDisplay& window_;
};

}  // namespace vz::window
