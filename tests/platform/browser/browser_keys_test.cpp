// The page's key events as DOS keys.
#include "platform/browser/browser_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc_keys.hpp"

namespace vz::browser {
namespace {

TEST(BrowserKeys, EventsThroughTheBiosTable) {
  struct Case {
    std::string key;
    std::string code;
    pc::Modifiers m;
    std::optional<Key> want;
  };
  using pc::Named;
  const std::vector<Case> cases = {
      {"PageDown", "PageDown", {}, extended_key(pc::scan::page_down)},
      // The keypad with Num Lock off names the cursor keys.
      {"PageDown", "Numpad3", {}, extended_key(pc::scan::page_down)},
      {"ArrowUp", "ArrowUp", {}, extended_key(pc::scan::up)},
      {"Home", "Home", {.ctrl = true}, pc::named_key(Named::home, {.ctrl = true})},
      {"F1", "F1", {}, extended_key(pc::scan::f1)},
      {"F1", "F1", {.alt = true}, extended_key(pc::scan::alt_f1)},
      {"F10", "F10", {.shift = true}, pc::named_key(Named::f10, {.shift = true})},
      {"F12", "F12", {}, pc::named_key(Named::f12, {})},
      {"Escape", "Escape", {}, ordinary_key(27)},
      {"Enter", "NumpadEnter", {}, ordinary_key(13)},
      {"Backspace", "Backspace", {}, ordinary_key(8)},
      {"Tab", "Tab", {}, ordinary_key(9)},
      {"Tab", "Tab", {.shift = true}, extended_key(pc::scan::back_tab)},
      {"x", "KeyX", {.alt = true}, extended_key(pc::scan::alt_x)},
      {"q", "KeyQ", {.ctrl = true}, ordinary_key(17)},
      {"Q", "KeyQ", {.shift = true, .ctrl = true}, ordinary_key(17)},
      // The letter the layout gives, not the key's place: Ctrl+Q on a French keyboard is on KeyA.
      {"q", "KeyA", {.ctrl = true}, ordinary_key(17)},
      // A shifted digit with Ctrl: the key's own digit.
      {"@", "Digit2", {.shift = true, .ctrl = true}, extended_key(pc::scan::ctrl_2)},
      {"[", "BracketLeft", {.ctrl = true}, ordinary_key(27)},
      {"1", "Digit1", {.ctrl = true}, std::nullopt},
      // Ctrl and Alt together is AltGr on some systems: the character it types.
      {"@", "KeyQ", {.alt = true, .ctrl = true}, ordinary_key('@')},
      {"a", "KeyA", {}, ordinary_key('a')},
      {"S", "KeyS", {.shift = true}, ordinary_key('S')},
      {" ", "Space", {}, ordinary_key(' ')},
      {"?", "Slash", {.shift = true}, ordinary_key('?')},
      {"ü", "BracketLeft", {}, ordinary_key(0x81)},
      {"ß", "Minus", {}, ordinary_key(0xE1)},
      {"⌂", "", {}, ordinary_key(127)},
      // No DOS key: a modifier alone, a character outside code page 437, two characters, nothing.
      {"Shift", "ShiftLeft", {.shift = true}, std::nullopt},
      {"€", "KeyE", {}, std::nullopt},
      {"ab", "KeyA", {}, std::nullopt},
      {"", "", {}, std::nullopt},
      {"Unidentified", "", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_of_event(c.key, c.code, c.m), c.want) << c.key << " " << c.code;
}

}  // namespace
}  // namespace vz::browser
