#pragma once
// The page's key events as the DOS keys of the PC keyboard, through the same BIOS key table as
// every display (pc/pc_keys.hpp). A pure function of what a browser's KeyboardEvent says.
#include <optional>
#include <string_view>

#include "pc/key.hpp"
#include "pc/pc_keys.hpp"

namespace vz::browser {

// The DOS key of a key press: `key` is the event's key value ("PageDown", "F1", "a", "ü"), `code`
// its physical key ("KeyA", "Digit2", "Numpad3"); nothing for a key with no DOS key (Shift alone,
// a character outside code page 437, Ctrl+1).
std::optional<Key> key_of_event(std::string_view key, std::string_view code, pc::Modifiers m);

}  // namespace vz::browser
