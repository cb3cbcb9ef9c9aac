#include "platform/browser/browser_keys.hpp"

#include <array>
#include <utility>

#include "pc/cp437.hpp"
#include "pc/utf8.hpp"

namespace vz::browser {

namespace {

std::optional<pc::Named> named(std::string_view key) {
  using N = pc::Named;
  static constexpr std::array<std::pair<std::string_view, N>, 22> kNames{{
      {"ArrowUp", N::up},    {"ArrowDown", N::down}, {"ArrowLeft", N::left}, {"ArrowRight", N::right},
      {"Home", N::home},     {"End", N::end},        {"PageUp", N::page_up}, {"PageDown", N::page_down},
      {"Insert", N::insert}, {"Delete", N::del},     {"F1", N::f1},          {"F2", N::f2},
      {"F3", N::f3},         {"F4", N::f4},          {"F5", N::f5},          {"F6", N::f6},
      {"F7", N::f7},         {"F8", N::f8},          {"F9", N::f9},          {"F10", N::f10},
      {"F11", N::f11},       {"F12", N::f12},
  }};
  for (const auto& [name, k] : kNames)
    if (name == key) return k;
  return std::nullopt;
}

// The unshifted character of a physical key of the main block on the US layout, 0 for none: what
// Ctrl or Alt with that key means where the key value is no plain letter (a shifted digit, a key
// of another layout).
std::uint8_t unshifted(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<std::uint8_t>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return static_cast<std::uint8_t>(code[5]);
  static constexpr std::array<std::pair<std::string_view, char>, 12> kMarks{{
      {"Minus", '-'},
      {"Equal", '='},
      {"BracketLeft", '['},
      {"BracketRight", ']'},
      {"Backslash", '\\'},
      {"Semicolon", ';'},
      {"Quote", '\''},
      {"Backquote", '`'},
      {"Comma", ','},
      {"Period", '.'},
      {"Slash", '/'},
      {"Space", ' '},
  }};
  for (const auto& [name, c] : kMarks)
    if (name == code) return static_cast<std::uint8_t>(c);
  return 0;
}

}  // namespace

std::optional<Key> key_of_event(std::string_view key, std::string_view code, pc::Modifiers m) {
  if (key.empty()) return std::nullopt;
  if (const auto k = named(key)) return pc::named_key(*k, m);
  if (key == "Escape") return ordinary_key(pc::code::esc);
  if (key == "Enter") return ordinary_key(pc::code::enter);
  if (key == "Backspace") return ordinary_key(pc::code::backspace);
  if (key == "Tab") return m.shift ? extended_key(pc::scan::back_tab) : ordinary_key(pc::code::tab);
  // Ctrl or Alt with a key of the main block gives the BIOS's own code; Ctrl and Alt together are
  // how some systems report AltGr, whose key value is the character typed.
  if ((m.ctrl || m.alt) && !(m.ctrl && m.alt)) {
    std::uint8_t c = 0;
    if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z')))
      c = static_cast<std::uint8_t>(key[0] | 0x20);
    else
      c = unshifted(code);
    if (c == 0) return std::nullopt;
    return pc::modified_key(c, m);
  }
  // A typed character: one character in code page 437, not a control character.
  const utf8::Step step = utf8::decode(key);
  if (step.kind != utf8::Step::Kind::character || step.length != key.size()) return std::nullopt;
  if (const auto b = cp437::from_unicode(step.cp); b && *b >= 32) return ordinary_key(*b);
  return std::nullopt;
}

}  // namespace vz::browser
