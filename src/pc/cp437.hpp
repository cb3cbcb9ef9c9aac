#pragma once
// Code page 437: the glyph of every byte as a Unicode code point, and conversions between code
// page 437 byte strings and UTF-8.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz::cp437 {

// The glyph shown for byte b (0 and 255 are blank, 1-31 and 127 the PC's symbols).
char32_t glyph(std::uint8_t b);
// The byte whose glyph is the code point, if code page 437 has it (a blank gives 32, never 0/255).
std::optional<std::uint8_t> from_unicode(char32_t cp);
// A code page 437 string as UTF-8 glyphs (no byte becomes a control character).
std::string to_utf8(std::string_view bytes);
// A UTF-8 string as code page 437 bytes; nothing when it is not valid UTF-8 or holds a character
// outside code page 437. Control characters (below 32) map to their own bytes.
std::optional<std::string> from_utf8(std::string_view utf8);
// A UTF-8 text typed by a person as code page 437 bytes, with `unknown` in place of every
// character outside code page 437 and every byte that is not valid UTF-8.
std::string from_typed_utf8(std::string_view utf8, char unknown);

}  // namespace vz::cp437
