#include "pc/pc_keys.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "pc/cp437.hpp"

namespace vz::pc {

namespace {

// BIOS scan codes of the cursor block: Up Down Left Right Home End PgUp PgDn Ins Del.
constexpr std::array<std::uint8_t, 10> kCursorPlain{72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
constexpr std::array<std::uint8_t, 10> kCursorCtrl{141, 145, 115, 116, 119, 117, 132, 118, 146, 147};
constexpr std::array<std::uint8_t, 10> kCursorAlt{152, 160, 155, 157, 151, 159, 153, 161, 162, 163};
// F1 to F12: F1-F10 in runs of ten per modifier, F11 and F12 added later by the enhanced keyboard.
constexpr std::array<std::uint8_t, 12> kFunctionPlain{59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<std::uint8_t, 12> kFunctionShift{84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<std::uint8_t, 12> kFunctionCtrl{94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<std::uint8_t, 12> kFunctionAlt{104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

}  // namespace

Key named_key(Named k, Modifiers m) {
  const auto i = static_cast<std::size_t>(k);
  if (i < kCursorPlain.size()) {
    const auto& table = m.alt ? kCursorAlt : m.ctrl ? kCursorCtrl : kCursorPlain;
    return extended_key(table[i]);
  }
  const std::size_t f = i - kCursorPlain.size();
  const auto& table = m.alt ? kFunctionAlt : m.ctrl ? kFunctionCtrl : m.shift ? kFunctionShift : kFunctionPlain;
  return extended_key(table[f]);
}

namespace {

// Alt with an ordinary key gives 0 and the key's scan code; the top row's digits, "-" and "="
// have their own codes (120-131) because their scan codes are taken by Alt+numpad entry.
std::optional<std::uint8_t> alt_scan_code(std::uint8_t c) {
  // The letter rows of the PC keyboard from scan code 16; the gaps are the keys between them.
  static constexpr std::string_view kLetters = "qwertyuiop____asdfghjkl_____zxcvbnm";
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + 32);
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(16 + kLetters.find(static_cast<char>(c)));
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  // The other keys with a code of their own under Alt on the PC's enhanced keyboard: Backspace
  // (DEL or BS) 14, Enter 28, Tab 165.
  static constexpr std::array<std::pair<char, std::uint8_t>, 16> kOthers{{
      {'0', 129},
      {'-', 130},
      {'=', 131},
      {'[', 26},
      {']', 27},
      {';', 39},
      {'\'', 40},
      {'`', 41},
      {'\\', 43},
      {',', 51},
      {'.', 52},
      {'/', 53},
      {'\x7f', 14},
      {'\b', 14},
      {'\r', 28},
      {'\t', 165},
  }};
  for (const auto& [key, scan] : kOthers)
    if (static_cast<std::uint8_t>(key) == c) return scan;
  return std::nullopt;
}

// Ctrl with a letter gives the letter's control code (Ctrl+A 1 to Ctrl+Z 26); the keys beside
// the letters that have a control character give it, and Ctrl+2 the NUL character, which DOS
// hands over as the extended key 3.
std::optional<Key> ctrl_key(std::uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + 32);
  if (c >= 'a' && c <= 'z') return ordinary_key(static_cast<std::uint8_t>(c - 'a' + 1));
  if (c == '2' || c == '@') return extended_key(scan::ctrl_2);
  static constexpr std::array<std::pair<char, std::uint8_t>, 5> kOthers{{
      {'[', 27},
      {'\\', 28},
      {']', 29},
      {'6', 30},
      {'-', 31},
  }};
  for (const auto& [key, code] : kOthers)
    if (static_cast<std::uint8_t>(key) == c) return ordinary_key(code);
  return std::nullopt;
}

}  // namespace

std::optional<Key> modified_key(std::uint8_t c, Modifiers m) {
  if (m.alt) {
    if (const auto scan = alt_scan_code(c)) return extended_key(*scan);
    return std::nullopt;
  }
  if (m.ctrl) return ctrl_key(c);
  return std::nullopt;
}

std::optional<Key> typed_key(char32_t character) {
  const auto byte = cp437::from_unicode(character);
  if (!byte || *byte < code::space) return std::nullopt;
  return ordinary_key(*byte);
}

}  // namespace vz::pc
