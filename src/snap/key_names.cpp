/*
 * Turns a typed list of key names into keys, in the order given. parse_keys cuts the list at
 * commas and blanks and passes each item to one_key, except a "text:" item, whose characters it
 * adds itself. One item that cannot be read makes the whole list fail, so a caller gets either all
 * the keys or nothing.
 */
#include "snap/key_names.hpp"

#include <array>
#include <string>
#include <utility>

#include "pc/cp437.hpp"
#include "pc/pc_keys.hpp"

namespace vz::snap {

namespace {

using pc::Named;

// Names stand in lower case because one_key compares them after lower(). The array size must equal
// the number of rows: a spare entry would have an empty name, which a bare "shift+" would match.
constexpr std::array<std::pair<std::string_view, Named>, 27> kNamed{{
    {"up", Named::up},
    {"down", Named::down},
    {"left", Named::left},
    {"right", Named::right},
    {"home", Named::home},
    {"end", Named::end},
    {"pgup", Named::page_up},
    {"pageup", Named::page_up},
    {"pgdn", Named::page_down},
    {"pagedown", Named::page_down},
    {"ins", Named::insert},
    {"insert", Named::insert},
    {"del", Named::del},
    {"delete", Named::del},
    {"f1", Named::f1},
    {"f2", Named::f2},
    {"f3", Named::f3},
    {"f4", Named::f4},
    {"f5", Named::f5},
    {"f6", Named::f6},
    {"f7", Named::f7},
    {"f8", Named::f8},
    {"f9", Named::f9},
    {"f10", Named::f10},
    {"f11", Named::f11},
    {"f12", Named::f12},
    {"pagedn", Named::page_down},
}};

// "comma" and "space" need names because both characters separate the items of a list.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 7> kOrdinary{{
    {"esc", pc::code::esc},
    {"enter", pc::code::enter},
    {"space", pc::code::space},
    {"tab", pc::code::tab},
    {"backspace", pc::code::backspace},
    {"bs", pc::code::backspace},
    {"comma", ','},
}};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<Key> one_key(std::string_view item) {
  // A single character stands for itself (upper case stays upper case).
  if (const auto bytes = cp437::from_utf8(item); bytes && bytes->size() == 1) return Key(*bytes);
  std::string name = lower(item);
  pc::Modifiers m;
  // Prefixes come off one at a time, so they may stand in any order: "Ctrl+Shift+F1" leaves "f1"
  // with both flags set.
  for (;;) {
    if (name.starts_with("shift+")) {
      m.shift = true;
      name.erase(0, 6);
    } else if (name.starts_with("ctrl+")) {
      m.ctrl = true;
      name.erase(0, 5);
    } else if (name.starts_with("alt+")) {
      m.alt = true;
      name.erase(0, 4);
    } else {
      break;
    }
  }
  for (const auto& [n, k] : kNamed)
    if (name == n) return pc::named_key(k, m);
  // The names of kOrdinary take no modifier, so "ctrl+enter" is refused, while "alt+x" arrives
  // here as "x".
  if (m.shift || m.ctrl || m.alt) {
    // Shift names no key of its own with a character: the character is written as it is typed.
    if (name.size() != 1 || m.shift) return std::nullopt;
    return pc::modified_key(static_cast<std::uint8_t>(name[0]), m);
  }
  for (const auto& [n, code] : kOrdinary)
    if (name == n) return ordinary_key(code);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Key>> parse_keys(std::string_view names) {
  std::vector<Key> keys;
  std::size_t i = 0;
  while (i < names.size()) {
    if (names[i] == ',' || names[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = names.find_first_of(", ", i);
    if (end == std::string_view::npos) end = names.size();
    const std::string_view item = names.substr(i, end - i);
    i = end;
    // The word ends at the next separator: "text:ab c" types a and b, then c as an item of its
    // own.
    if (item.starts_with("text:")) {
      const auto bytes = cp437::from_utf8(item.substr(5));
      if (!bytes) return std::nullopt;
      for (char c : *bytes) keys.push_back(Key(1, c));
      continue;
    }
    const auto key = one_key(item);
    if (!key) return std::nullopt;
    keys.push_back(*key);
  }
  return keys;
}

}  // namespace vz::snap
