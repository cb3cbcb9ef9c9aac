#pragma once
// The PC keyboard as the BIOS reports it: the scan codes the program knows by name, and the table
// that gives the DOS key of every named key under each modifier. Every display's keyboard (the
// terminal's, the window's) turns what it reads into these keys.
#include <cstdint>
#include <optional>

#include "pc/key.hpp"

namespace vz::pc {

// BIOS scan codes (the second byte of an extended key).
namespace scan {
inline constexpr std::uint8_t ctrl_2 = 3;     // Ctrl+2 (Ctrl+@): the NUL character as a key
inline constexpr std::uint8_t back_tab = 15;  // Shift+Tab
inline constexpr std::uint8_t alt_x = 45;
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t f2 = 60;
inline constexpr std::uint8_t f5 = 63;
inline constexpr std::uint8_t f6 = 64;
inline constexpr std::uint8_t f7 = 65;
inline constexpr std::uint8_t f9 = 67;
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrl_f6 = 99;
inline constexpr std::uint8_t ctrl_f7 = 100;
inline constexpr std::uint8_t ctrl_f10 = 103;
inline constexpr std::uint8_t alt_f1 = 104;
}  // namespace scan

// Ordinary key codes the program acts on.
namespace code {
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrl_q = 17;
inline constexpr std::uint8_t esc = 27;
inline constexpr std::uint8_t space = 32;
}  // namespace code

// The byte a terminal sends for Backspace on most systems (DEL); the PC's key is Backspace, 8.
inline constexpr std::uint8_t kDelByte = 0x7F;

// The keys that arrive as sequences or key events, in the order of the BIOS tables.
enum class Named {
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The DOS key of a named key under its modifiers (Alt before Ctrl before Shift, as a PC tests them).
Key named_key(Named k, Modifiers m);

// The DOS key of an ordinary key pressed with Alt or Ctrl, as the BIOS gives it: Alt with a
// letter, a digit or another key of the main block is 0 and a scan code of its own (Alt+X is 0,
// 45); Ctrl with a letter is its control code (Ctrl+Q is 17), with "2" the extended key 3, with
// "[", "\\", "]", "6" and "-" the codes 27 to 31. c is the key's unshifted character (a letter in
// either case); Shift changes nothing, and Alt is tested before Ctrl. Nothing when the PC keyboard
// gives no key (Ctrl+1) or neither modifier is held.
std::optional<Key> modified_key(std::uint8_t c, Modifiers m);

// The key of a character typed as text (a terminal's UTF-8, a window's text input), the one rule
// every keyboard uses: its code page 437 byte as an ordinary key, "⌂" being 127 as on the PC (Alt
// and 127 on the keypad). Nothing for a character that code page 437 lacks, or whose byte is a
// control code: the PC's symbols such as "♪" for 13 would act as Enter, Esc or Backspace.
std::optional<Key> typed_key(char32_t character);

// True when k is the extended key with this scan code.
inline bool is_extended(const Key& k, std::uint8_t scan_code) {
  return k.size() == 2 && k[0] == '\0' && static_cast<std::uint8_t>(k[1]) == scan_code;
}
// True when k is the ordinary key with this code.
inline bool is_ordinary(const Key& k, std::uint8_t c) {
  return k.size() == 1 && static_cast<std::uint8_t>(k[0]) == c;
}

}  // namespace vz::pc
