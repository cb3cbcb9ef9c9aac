#pragma once
// The control sequences of the two image protocols, in one place: DEC sixel graphics (VT330/VT340,
// as xterm implements them) and the kitty graphics protocol (application program commands).
#include <string_view>

namespace vz::pixels::esc {

// DCS P1 ; P2 ; P3 q: a sixel image. P2 = 1: pixels the image does not set stay as they are
// (transparent), so an image can start at a cell corner and paint only the rows it holds. The
// raster attributes after it ("1;1;width;height) make the pixels square.
inline constexpr std::string_view kSixelStart = "\x1bP0;1;0q";
// ST: the end of a sixel image, of an APC command and of a DCS answer.
inline constexpr std::string_view kStringEnd = "\x1b\\";
// Inside a sixel image: "$" returns to the left edge of the current six-pixel line, "-" goes to
// the next line, "!n" repeats the following sixel n times, "#n" selects colour register n and
// "#n;2;r;g;b" defines it in percent.
inline constexpr char kSixelReturn = '$';
inline constexpr char kSixelNextLine = '-';
inline constexpr char kSixelRepeat = '!';
inline constexpr char kSixelColour = '#';
// xterm's private mode 8452: after an image the cursor stays to its right, on its last row,
// rather than going to the line below it, which on the bottom row would scroll the screen.
inline constexpr std::string_view kSixelCursorRight = "\x1b[?8452h";
inline constexpr std::string_view kSixelCursorBelow = "\x1b[?8452l";

// APC G ... ST: a kitty graphics command, its keys before ";" and its base64 payload after it.
inline constexpr std::string_view kKittyStart = "\x1b_G";
// Every placement deleted, and the image data with it.
inline constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace vz::pixels::esc
