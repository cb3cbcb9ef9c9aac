/*
 * Fills the screen cell by cell or draws a single-line frame row by row through XPRINT. Both pack
 * the two colours into one attribute byte and draw nothing when the result does not fit.
 */
#include "screen/frames.hpp"

#include <string>

#include "screen/text_output.hpp"

namespace vz {

namespace {
// Single-line frame glyphs of code page 437.
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kVertical = static_cast<char>(179);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
}  // namespace

void XCLS(TextAdapter& screen, int foreground, int background) {
  // Foreground 14 on background 1 gives 30; without the range check the cast below would wrap to
  // other colours.
  const int attr = background * 16 + foreground;
  if (attr < 0 || attr > 255) return;
  for (int i = 0; i < screen.cell_count(); ++i) screen.put(i, 32, static_cast<std::uint8_t>(attr));
}

void BOX(TextAdapter& screen, int top, int left, int bottom, int right, int foreground, int background) {
  // Columns between the two sides: left 10 and right 20 give 9. A right side not beyond the left
  // gives a negative count, which as a size would become huge.
  const int inner = right - left - 1;
  const int attr = background * 16 + foreground;
  if (inner < 0 || attr < 0 || attr > 255) return;
  const auto w = static_cast<std::size_t>(inner);
  XPRINT(screen, foreground, background, top, left, kTopLeft + std::string(w, kHorizontal) + kTopRight);
  const std::string middle = kVertical + std::string(w, ' ') + kVertical;
  for (int r = top + 1; r <= bottom - 1; ++r) XPRINT(screen, foreground, background, r, left, middle);
  XPRINT(screen, foreground, background, bottom, left, kBottomLeft + std::string(w, kHorizontal) + kBottomRight);
}

}  // namespace vz
