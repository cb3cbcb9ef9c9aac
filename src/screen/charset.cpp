#include "screen/charset.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vz {

namespace {

// The source row (from 1) that pixel row r (from 1) of a glyph of height SOLLHOEHE takes, or 0 for
// a blank row. The heights below 20 pad or repeat rows of the nearest built-in font; from 20 on the
// 8 x 16 font is stretched to the nearest row, (32 r + h) div 2h being r / h * 16 + 0.5 rounded down.
int source_row(int SOLLHOEHE, int r) {
  switch (SOLLHOEHE) {
    case 9: return r <= 8 ? r : 0;
    case 10:
    case 11: return (r >= 2 && r <= 9) ? r - 1 : 0;
    case 12: return r + 1;
    case 13:
    case 15: return r;
    case 17: return std::min(r, 16);
    case 18:
    case 19:
      if (r == 1) return 1;
      return r <= 17 ? r - 1 : 16;
    default: return (32 * r + SOLLHOEHE) / (2 * SOLLHOEHE);
  }
}

}  // namespace

void CHANGEFONT(TextAdapter& screen, std::int16_t& SOLLZEILEN) {
  constexpr int kScanLines = TextAdapter::kScanLines;
  // SOLLHOEHE ("wanted height"): the glyph height to build. A wanted row count (SOLLZEILEN) of 0
  // gives no quotient; the failed division leaves SOLLHOEHE at its initial 0, which the lower
  // limit turns into 8.
  int SOLLHOEHE = 0;
  if (SOLLZEILEN != 0) SOLLHOEHE = kScanLines / SOLLZEILEN;
  SOLLHOEHE = std::min(SOLLHOEHE, 32);
  SOLLHOEHE = std::max(SOLLHOEHE, 8);
  SOLLZEILEN = static_cast<std::int16_t>(kScanLines / SOLLHOEHE);

  // ISTHOEHE ("actual height"): the height of the built-in font the glyphs are taken from.
  int ISTHOEHE = 16;
  if (SOLLHOEHE <= 11)
    ISTHOEHE = 8;
  else if (SOLLHOEHE <= 14)
    ISTHOEHE = 14;

  // Each row of the new glyphs is a row of the built-in font, chosen by the table. The adapter
  // copies the rows itself when a display first needs the glyphs, so the row count takes effect
  // here without a font being read.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(SOLLHOEHE));
  for (int r = 1; r <= SOLLHOEHE; ++r)
    rows[static_cast<std::size_t>(r - 1)] =
        static_cast<std::uint8_t>(SOLLHOEHE == ISTHOEHE ? r : source_row(SOLLHOEHE, r));
  screen.load_builtin_rows(SOLLHOEHE, ISTHOEHE, rows);
}

}  // namespace vz
