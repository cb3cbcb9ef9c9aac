#pragma once
// The window's events: key presses and typed text queued as DOS keys, and what the window itself
// asks of the display (closing, showing again, a new size, full screen, a picture of the screen).
#include <SDL2/SDL.h>

#include <deque>
#include <optional>

#include "pc/key.hpp"

namespace vz::window {

enum class Request { none, close, show_again, new_size, switch_full_screen, print_screen };

class WindowInput {
 public:
  // Queues the keys of one event and says what else it asks for.
  Request handle(const SDL_Event& event);
  std::optional<Key> next_key();
  bool has_key() const { return !keys_.empty(); }
  // The program has ended: any key but a modifier is one key, typed text none.
  void finish();

 private:
  std::deque<Key> keys_;
  bool swallow_text_ = false;
  bool finished_ = false;
};

}  // namespace vz::window
