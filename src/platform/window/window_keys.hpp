#pragma once
// SDL key events as the DOS keys of the PC keyboard, through the same BIOS key table as every
// display (pc/pc_keys.hpp).
#include <SDL2/SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <vector>

#include "pc/key.hpp"

namespace vz::window {

// The DOS key of a key press that is not typed text: the cursor block, F1 to F12, Esc, Enter, Tab,
// Backspace, and Ctrl or Alt with a letter or digit (Alt+X is 0, 45). Nothing for a key that
// arrives as typed text (or has no DOS key); the text event then gives it.
std::optional<Key> key_of_press(SDL_Keycode sym, Uint16 mod);

// Typed text (UTF-8) as the code page 437 keys; characters outside code page 437 are dropped.
std::vector<Key> keys_of_text(std::string_view utf8);

}  // namespace vz::window
