// Key events of the window as DOS keys.
#include "platform/window/window_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "pc/pc_keys.hpp"
#include "platform/terminal/key_decoder.hpp"

namespace vz::window {
namespace {

TEST(WindowKeys, PressesThroughTheBiosTable) {
  struct Case {
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<Key> want;
  };
  using pc::Named;
  const std::vector<Case> cases = {
      {SDLK_DOWN, KMOD_NONE, pc::named_key(Named::down, {})},
      {SDLK_PAGEDOWN, KMOD_NONE, extended_key(pc::scan::page_down)},
      {SDLK_HOME, KMOD_LCTRL, pc::named_key(Named::home, {.ctrl = true})},
      {SDLK_F1, KMOD_NONE, extended_key(pc::scan::f1)},
      {SDLK_F1, KMOD_RALT, extended_key(pc::scan::alt_f1)},
      {SDLK_F6, KMOD_LCTRL, extended_key(pc::scan::ctrl_f6)},
      {SDLK_F10, KMOD_LSHIFT, pc::named_key(Named::f10, {.shift = true})},
      {SDLK_F12, KMOD_NONE, pc::named_key(Named::f12, {})},
      {SDLK_ESCAPE, KMOD_NONE, ordinary_key(27)},
      {SDLK_RETURN, KMOD_NONE, ordinary_key(13)},
      {SDLK_KP_ENTER, KMOD_NONE, ordinary_key(13)},
      {SDLK_BACKSPACE, KMOD_NONE, ordinary_key(8)},
      {SDLK_TAB, KMOD_NONE, ordinary_key(9)},
      {SDLK_TAB, KMOD_LSHIFT, extended_key(15)},
      {SDLK_x, KMOD_LALT, extended_key(pc::scan::alt_x)},
      {SDLK_q, KMOD_LCTRL, ordinary_key(17)},
      {SDLK_a, KMOD_RCTRL, ordinary_key(1)},
      {SDLK_2, KMOD_LCTRL, extended_key(pc::scan::ctrl_2)},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, ordinary_key(27)},
      // Ctrl and Alt together is AltGr on some systems: its character comes as text.
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      // The keypad: cursor keys without Num Lock, digits (typed text) with it.
      {SDLK_KP_3, KMOD_NONE, extended_key(pc::scan::page_down)},
      {SDLK_KP_3, KMOD_NUM, std::nullopt},
      // Plain letters and shifted characters arrive as typed text.
      {SDLK_h, KMOD_NONE, std::nullopt},
      {SDLK_h, KMOD_LSHIFT, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_of_press(c.sym, c.mod), c.want) << SDL_GetKeyName(c.sym) << " " << c.mod;
}

TEST(WindowKeys, TypedTextInCodePage437) {
  EXPECT_EQ(keys_of_text("h?"), (std::vector<Key>{ordinary_key('h'), ordinary_key('?')}));
  // a umlaut 132, sharp s 225; the euro sign has no code page 437 byte and is dropped.
  EXPECT_EQ(keys_of_text("ä€ß"), (std::vector<Key>{ordinary_key(132), ordinary_key(225)}));
  EXPECT_EQ(keys_of_text("\xff"), std::vector<Key>{});
}

// The window and the terminal type the same keys for the same characters: "⌂" is 127 in both, a
// symbol on a control code ("♪" is 13, "←" 27) none in either.
TEST(WindowKeys, TypedTextGivesTheKeysTheTerminalGives) {
  struct Case {
    const char* text;
    std::vector<Key> want;
  };
  const Case cases[] = {
      {"\u2302", {ordinary_key(127)}}, {"\u266a", {}}, {"\u2190", {}},
      {"\u00e9", {ordinary_key(130)}}, {"\u20ac", {}}, {"~", {ordinary_key('~')}},
  };
  for (const Case& c : cases) {
    term::KeyDecoder decoder;
    decoder.feed(c.text);
    decoder.time_out();
    std::vector<Key> typed;
    while (auto key = decoder.next()) typed.push_back(*key);
    EXPECT_EQ(keys_of_text(c.text), c.want) << c.text;
    EXPECT_EQ(typed, c.want) << c.text;
  }
}

}  // namespace
}  // namespace vz::window
