/*
 * Translates SDL key presses and typed UTF-8 text into DOS keys by two separate paths.
 * key_of_press answers for keys that produce no text and returns nothing for the rest, and
 * keys_of_text turns the text that follows into keys. A keystroke answered by both would count
 * twice, so a change to one path has to be weighed against the other.
 */
#include "platform/window/window_keys.hpp"

#include <algorithm>

#include "pc/pc_keys.hpp"
#include "pc/utf8.hpp"

namespace vz::window {

namespace {

// The keypad digits count as cursor keys here, so key_of_press must turn them away under Num Lock
// before it asks.
std::optional<pc::Named> named(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP:
    case SDLK_KP_8: return pc::Named::up;
    case SDLK_DOWN:
    case SDLK_KP_2: return pc::Named::down;
    case SDLK_LEFT:
    case SDLK_KP_4: return pc::Named::left;
    case SDLK_RIGHT:
    case SDLK_KP_6: return pc::Named::right;
    case SDLK_HOME:
    case SDLK_KP_7: return pc::Named::home;
    case SDLK_END:
    case SDLK_KP_1: return pc::Named::end;
    case SDLK_PAGEUP:
    case SDLK_KP_9: return pc::Named::page_up;
    case SDLK_PAGEDOWN:
    case SDLK_KP_3: return pc::Named::page_down;
    case SDLK_INSERT:
    case SDLK_KP_0: return pc::Named::insert;
    case SDLK_DELETE:
    case SDLK_KP_PERIOD: return pc::Named::del;
    case SDLK_F1: return pc::Named::f1;
    case SDLK_F2: return pc::Named::f2;
    case SDLK_F3: return pc::Named::f3;
    case SDLK_F4: return pc::Named::f4;
    case SDLK_F5: return pc::Named::f5;
    case SDLK_F6: return pc::Named::f6;
    case SDLK_F7: return pc::Named::f7;
    case SDLK_F8: return pc::Named::f8;
    case SDLK_F9: return pc::Named::f9;
    case SDLK_F10: return pc::Named::f10;
    case SDLK_F11: return pc::Named::f11;
    case SDLK_F12: return pc::Named::f12;
    default: return std::nullopt;
  }
}

bool is_keypad_digit(SDL_Keycode sym) {
  // SDL numbers the keypad digits 1 to 9 and then 0, so SDLK_KP_0 is the upper end of the range.
  return (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD;
}

}  // namespace

std::optional<Key> key_of_press(SDL_Keycode sym, Uint16 mod) {
  const pc::Modifiers m{(mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0};
  // With Num Lock on the keypad types digits, which come as text.
  if (is_keypad_digit(sym) && (mod & KMOD_NUM) != 0) return std::nullopt;
  if (const auto k = named(sym)) return pc::named_key(*k, m);
  switch (sym) {
    case SDLK_ESCAPE: return ordinary_key(pc::code::esc);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ordinary_key(pc::code::enter);
    case SDLK_BACKSPACE: return ordinary_key(pc::code::backspace);
    case SDLK_TAB: return m.shift ? extended_key(pc::scan::back_tab) : ordinary_key(pc::code::tab);
    default: break;
  }
  // Keys with Alt or Ctrl give no typed text; the BIOS gives them codes of their own. Ctrl and Alt
  // together are left to the text: that is how some systems report AltGr.
  if (sym >= 0 && sym < 128 && !(m.alt && m.ctrl)) return pc::modified_key(static_cast<std::uint8_t>(sym), m);
  return std::nullopt;
}

std::vector<Key> keys_of_text(std::string_view utf8) {
  std::vector<Key> keys;
  while (!utf8.empty()) {
    const utf8::Step step = utf8::decode(utf8);
    // At least one byte goes each time, or a step of length 0 would repeat for ever; the minimum
    // keeps the count within the view, as remove_prefix requires.
    utf8.remove_prefix(step.length == 0 ? 1 : std::min(step.length, utf8.size()));
    if (step.kind != utf8::Step::Kind::character) continue;
    if (auto key = pc::typed_key(step.cp)) keys.push_back(std::move(*key));
  }
  return keys;
}

}  // namespace vz::window
