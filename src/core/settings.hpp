#pragma once
// The settings that a document's header fills, with their defaults, and the palette table PAL.
//
// The short names are the program's own, most of them German abbreviations; the ones shared by
// several subsystems:
//   BBZE, BBSP  screen rows (Zeilen) and columns (Spalten)
//   BBTI, BBHI, BBEN  title bar, help bar and end texts (Titel, Hilfe, Ende)
//   BBTF/BBFA, BBT1/BBT2, BBI1/BBI2  foreground/background of the text, the bars, the panels
//   BBER, BBPR, BBBL, MKBDR  indentation, percentage indicator, blinking, border
//   PAL         the palette sets: 1 as found at start-up, 2 as shown
//   LOOPS       the delay unit (core/delay.hpp); WAITLOOPS(n) waits n of them
//   T, ANZ      the document's lines and their count (core/line_store.hpp)
//   TTX, TTA, TTB, QWR1, QWR2  the top line, the text window's rows, the rows still to draw
//               (core/view_state.hpp)
//   SPFL, LPTOK, F2, MIDROW  save file name, printer status, last palette entry looked up, the top
//               row of a dialog box (core/program.hpp)
#include <array>
#include <cstdint>
#include <string>

namespace vz {

// The palette entry that a border given as red, green and blue is stored in and shown with: the
// standard colour table names entries 0-5, 7, 20 and 56-63, so 16 is free for it.
inline constexpr std::int16_t kBorderEntry = 16;

struct Settings {
  std::int16_t BBZE = 25;  // screen rows
  std::int16_t BBSP = 80;  // screen columns (40 or 80 after set-up)
  std::string BBTI;        // title bar text
  std::string BBHI;        // help bar text
  std::string BBEN;        // end text
  std::int16_t BBTF = 7;   // text foreground
  std::int16_t BBFA = 1;   // text background
  std::int16_t BBER = 0;   // indentation
  std::int16_t BBPR = 0;   // percentage indicator request; after layout its screen row or 0
  std::int16_t BBBL = 0;   // blinking
  std::int16_t BBI1 = 15;  // panel and dialog foreground
  std::int16_t BBI2 = 0;   // panel and dialog background
  std::int16_t MKBDR = 0;  // border: a colour number, or kBorderEntry for that palette entry
  std::int16_t BBT1 = 0;   // title and help bar foreground
  std::int16_t BBT2 = 7;   // title and help bar background
};

// PAL(component, entry, set): component 1 red, 2 green, 3 blue; entry 0..63; set 1 (found at
// start-up) or 2 (the palette to show).
struct PaletteSets {
  std::array<std::array<std::array<std::uint8_t, 3>, 64>, 2> bytes{};

  std::uint8_t& operator()(int component, int entry, int set) {
    return bytes[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(entry)]
                [static_cast<std::size_t>(component - 1)];
  }
  std::uint8_t operator()(int component, int entry, int set) const {
    return bytes[static_cast<std::size_t>(set - 1)][static_cast<std::size_t>(entry)]
                [static_cast<std::size_t>(component - 1)];
  }
};

}  // namespace vz
