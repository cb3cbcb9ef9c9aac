/*
 * Sorts each SDL event into keys for the queue or one request for the caller; handle adds keys at
 * the back and next_key takes them from the front, so they come out in the order typed. A press
 * with a key of its own is queued at once, while a printable character waits for its text event.
 * One flag passes from the press to that text event, so that a keystroke is not queued twice.
 */
#include "platform/window/window_input.hpp"

#include "platform/window/window_keys.hpp"

namespace vz::window {

namespace {

bool is_modifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

Request window_request(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: return Request::close;
    case SDL_WINDOWEVENT_EXPOSED: return Request::show_again;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: return Request::new_size;
    default: return Request::none;
  }
}

}  // namespace

Request WindowInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: return Request::close;
    case SDL_WINDOWEVENT: return window_request(e.window);
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const Uint16 mod = e.key.keysym.mod;
      // Each press starts afresh: a flag left by an Alt press that brought no text would otherwise
      // swallow the next letter typed.
      swallow_text_ = false;
      // Caught before key_of_press, which ignores Alt here and would queue an ordinary Enter.
      if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) return Request::switch_full_screen;
      if (sym == SDLK_PRINTSCREEN) return Request::print_screen;
      if (finished_) {
        if (!is_modifier(sym)) keys_.push_back(ordinary_key(0));
        return Request::none;
      }
      if (const auto key = key_of_press(sym, mod)) {
        keys_.push_back(*key);
        // Alt or Ctrl with a letter gives a key of its own; the text event of the letter is not
        // a second key.
        swallow_text_ = (mod & (KMOD_ALT | KMOD_CTRL)) != 0;
      }
      return Request::none;
    }
    case SDL_TEXTINPUT:
      if (swallow_text_ || finished_) {
        swallow_text_ = false;
        return Request::none;
      }
      for (Key& k : keys_of_text(e.text.text)) keys_.push_back(std::move(k));
      return Request::none;
    default: return Request::none;
  }
}

std::optional<Key> WindowInput::next_key() {
  if (keys_.empty()) return std::nullopt;
  Key k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void WindowInput::finish() {
  finished_ = true;
  // Keys typed ahead are dropped, so only a press handled after the end counts.
  keys_.clear();
}

}  // namespace vz::window
