#pragma once
// How an adapter colour (a 6-bit palette entry) is named to the terminal, at the colour depth the
// terminal has.
#include <cstdint>
#include <optional>
#include <string>

#include "pc/text_adapter.hpp"

namespace vz::term {

using vz::Rgb888;
using vz::to_rgb888;

// The colours a terminal can be asked for.
enum class ColourDepth {
  direct,   // 24-bit SGR colours
  indexed,  // the xterm 256-colour set
  pc16,     // the Linux console: SGR 30-37 / 40-47 with bold and blink, its palette the PC's
  ansi16,   // another terminal of fewer colours: SGR 30-37 / 90-97 and 40-47 / 100-107
};

// The colour of the xterm 256-colour set (indices 16-255: the 6x6x6 cube and the grey ramp) nearest
// to c by OKLab distance, which follows what the eye sees: a dark blue stays blue rather than
// becoming the grey that is nearer in plain RGB. Indices 0-15 are left out: each terminal has its
// own idea of them.
std::uint8_t nearest_xterm256(Rgb888 c);
// The colour that xterm shows for index 16..255.
Rgb888 xterm256_rgb(std::uint8_t index);
// The PC colour number (0..15, or 0..7 when bright ones are not allowed) whose standard palette
// value is nearest to c by OKLab distance.
int nearest_pc_colour(Rgb888 c, bool bright_allowed);

// A colour as the display compares and sends it: 24-bit RGB, a 256-colour index, or a PC colour
// number for the console. Two cells look the same exactly when their codes are equal.
using ColourCode = std::uint32_t;
inline constexpr ColourCode kIndexedFlag = 0x01000000;
inline constexpr ColourCode kPcColourFlag = 0x02000000;
inline constexpr ColourCode kAnsiColourFlag = 0x04000000;
// One-colour output: a foreground code is plain or bold, a background code plain or reversed.
inline constexpr ColourCode kOneColourFlag = 0x08000000;
inline constexpr ColourCode kOneColourBold = kOneColourFlag | 1;
inline constexpr ColourCode kOneColourReversed = kOneColourFlag | 2;

// The code of a palette value. On the console a background may only be one of the eight dark
// colours while attribute bit 7 blinks (the blink bit is the bright-background bit there).
ColourCode colour_code(Rgb666 palette_value, ColourDepth depth, bool background = false, bool blinking = false);
// Appends the SGR parameter text of a colour code: "38;2;r;g;b", "48;5;n", on the console "3n;1" /
// "3n;22" for a foreground and "4n;5" / "4n;25" for a background, since the console shows the
// bright colours through bold and through the blink bit; elsewhere "3n" / "9n" and "4n" / "10n"
// (blinking text there really blinks).
void append_sgr_colour(std::string& out, bool background, ColourCode code);

// The relative luminance of a palette value as shown (sRGB in linear light, 0 to 1): one-colour
// output reverses a cell whose background is lighter than its foreground.
float luminance(Rgb666 palette_value);

// The attributes of one-colour output.
struct OneColourPen {
  bool bold = false;
  bool blink = false;
  bool reversed = false;
  friend bool operator==(const OneColourPen&, const OneColourPen&) = default;
};
// The SGR parameter text that takes a terminal from pen `from` (nullopt: not known) to `to`:
// where an attribute goes off, SGR 0 and those that stay on (a VT100 knows no SGR 22, 25 or 27);
// else only those that come on. Empty when nothing changes.
std::string one_colour_sgr(const std::optional<OneColourPen>& from, const OneColourPen& to);

}  // namespace vz::term
