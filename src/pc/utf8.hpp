#pragma once
// UTF-8, the encoding of every name, key and glyph that crosses to the machine.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vz::utf8 {

// What the bytes at the start of a text hold.
struct Step {
  enum class Kind { character, incomplete, invalid };
  Kind kind = Kind::invalid;
  char32_t cp = 0;         // the code point, for a character
  std::size_t length = 0;  // bytes taken: the character, the bytes so far, or the bytes to drop
};

// The number of bytes below 0x80 at the start of `bytes`: characters that need no decoding,
// looked at eight bytes at a time.
inline std::size_t ascii_length(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t n = 0;
  for (; n + 8 <= bytes.size(); n += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + n, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (n < bytes.size() && static_cast<std::uint8_t>(bytes[n]) < 0x80) ++n;
  return n;
}

// Reads one character from the start of `bytes` (not empty). A byte that cannot begin a
// character is dropped alone; a sequence cut short by a byte that does not continue it drops the
// bytes before that byte; overlong forms, surrogates and code points past U+10FFFF are invalid.
// `incomplete` means the text ends inside a character that may still be completed.
constexpr Step decode(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return {Step::Kind::character, lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
  } else {
    return {Step::Kind::invalid, 0, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) return {Step::Kind::incomplete, 0, k};
    const auto b = static_cast<std::uint8_t>(bytes[k]);
    if ((b & 0xC0) != 0x80) return {Step::Kind::invalid, 0, k};
    if (k == 1 && ((lead == 0xE0 && b < 0xA0) || (lead == 0xED && b >= 0xA0) || (lead == 0xF0 && b < 0x90) ||
                   (lead == 0xF4 && b >= 0x90)))
      return {Step::Kind::invalid, 0, 2};
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return {Step::Kind::character, cp, length};
}

// Appends the UTF-8 encoding of one code point.
inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace vz::utf8
