#pragma once
// The upper-casing rule shared by the command line, header lines and keys: a-z lose 32, and the
// code page 437 letters ä ö ü é ñ å ç become Ä Ö Ü É Ñ Å Ç; every other byte (ß too) is unchanged.
#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

constexpr std::uint8_t upper_case_byte(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
  switch (c) {
    case 132: return 142;  // ä
    case 148: return 153;  // ö
    case 129: return 154;  // ü
    case 130: return 144;  // é
    case 164: return 165;  // ñ
    case 134: return 143;  // å
    case 135: return 128;  // ç
    default: return c;
  }
}

constexpr char upper_case_char(char c) {
  return static_cast<char>(upper_case_byte(static_cast<std::uint8_t>(c)));
}

inline std::string upper_case(std::string_view text) {
  std::string out(text);
  for (auto& ch : out) ch = upper_case_char(ch);
  return out;
}

}  // namespace vz
