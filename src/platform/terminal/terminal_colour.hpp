#pragma once
// How an adapter colour (a 6-bit palette entry) is named to the terminal.
#include <cstdint>
#include <string>

#include "platform/text_adapter.hpp"

namespace vz::term {

// 8-bit red, green and blue.
struct Rgb24 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb24&, const Rgb24&) = default;
};

// A 6-bit component (0..63) on the 8-bit scale, rounded: 63 gives 255, 42 gives 170, 21 gives 85.
constexpr std::uint8_t scale_6_to_8(std::uint8_t v) {
  return static_cast<std::uint8_t>(((v & 0x3F) * 255 + 31) / 63);
}
constexpr Rgb24 to_rgb24(Rgb c) {
  return {scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b)};
}

// The colour of the xterm 256-colour set (indices 16-255: the 6x6x6 cube and the grey ramp) nearest
// to c. Indices 0-15 are left out: each terminal has its own idea of them.
std::uint8_t nearest_xterm256(Rgb24 c);
// The colour that xterm shows for index 16..255.
Rgb24 xterm256_rgb(std::uint8_t index);

// A colour as the display compares and sends it: 24-bit RGB, or a 256-colour index when the
// terminal has no direct colour. Two cells look the same exactly when their codes are equal.
using ColourCode = std::uint32_t;
inline constexpr ColourCode kIndexedFlag = 0x01000000;

ColourCode colour_code(Rgb palette_value, bool direct_colour);
// Appends the SGR parameter text ("38;2;r;g;b" or "48;5;n") of a colour code.
void append_sgr_colour(std::string& out, bool background, ColourCode code);

}  // namespace vz::term
