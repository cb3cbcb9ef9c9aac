#pragma once
// The PC's 400-line colour text picture, drawn from the text adapter: 9-dot character cells, the
// loaded font at its height, the palette in 8-bit colour, blinking text and cursor, and the border
// around it. A pure function of the adapter and a blink phase; every pixel display draws with it.
#include <cstdint>
#include <vector>

#include "pc/text_adapter.hpp"

namespace vz::render {

// The text area of every text mode: 80 cells of 9 dots, 400 scan lines (40 columns double each dot).
inline constexpr int kTextWidth = 720;
inline constexpr int kTextHeight = 400;
// The border drawn around the text area, about as wide as a monitor's overscan.
inline constexpr int kBorderX = 8;
inline constexpr int kBorderY = 8;
inline constexpr int kWidth = kTextWidth + 2 * kBorderX;
inline constexpr int kHeight = kTextHeight + 2 * kBorderY;

// One pixel, stored blue, green, red, alpha in memory: the layout of most windows' own memory
// (a 32-bit ARGB word on a little-endian machine), so a picture is copied there unconverted.
struct Pixel {
  constexpr Pixel() = default;
  constexpr Pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
      : b(blue), g(green), r(red), a(alpha) {}
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;  // row after row
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Whether blinking text and the cursor show at this moment.
struct Phase {
  bool text_on = true;
  bool cursor_on = true;
  friend bool operator==(const Phase&, const Phase&) = default;
};

// The phases at a time on the display's clock: the adapter counts 70 frames a second and turns the
// cursor over every 8 frames, blinking text every 16 (text blinks about twice a second).
Phase phase_at(std::uint64_t us);
// The first time after us at which phase_at gives another phase.
std::uint64_t next_phase_change_us(std::uint64_t us);

Pixel to_pixel(Rgb666 c);

// The scan lines (from the top of the cell) that a BIOS cursor shape covers in a font of this
// height, as the VGA BIOS's cursor emulation places a shape given for 8-line cells; first > last
// means no cursor. The standard underline 0607 hex covers lines 6-7 of an 8-line cell, the two
// bottom lines up to 13 lines, and the two lines above the last from 14 lines on (11-12 of 14,
// 13-14 of 16).
struct CursorLines {
  int first = 1;
  int last = 0;
  friend bool operator==(const CursorLines&, const CursorLines&) = default;
};
CursorLines cursor_lines(std::uint16_t shape, int font_height);

// Everything that decides the pixels of one cell: equal looks draw equal pixels.
struct CellLook {
  std::uint8_t ch = 32;
  Pixel glyph;  // the foreground as drawn (the background in a blink's off phase)
  Pixel back;
  Pixel cursor;  // the cell's foreground, for the cursor lines
  CursorLines cursor_lines;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
CellLook cell_look(const TextAdapter& video, Phase phase, int index);
// The cell the cursor stands on, -1 when it stands off the screen.
int cursor_cell(const TextAdapter& video);
// Whether anything on the screen blinks: blinking is on and a cell has the blink bit.
bool any_blinking_cell(const TextAdapter& video);

// Picture pixels per dot across: 2 in 40 columns, 1 in 80.
constexpr int dot_width(int columns) {
  return columns == 40 ? 2 : 1;
}
// Draws one cell (0-based row and column) into a picture of kWidth x kHeight.
void draw_cell(const Font& font, int columns, int row, int column, const CellLook& look, Picture& out);
// Fills the border with the border colour, and the scan lines below the last full text row too
// (they lie outside the display area once a font is loaded).
void draw_frame(const TextAdapter& video, Picture& out);

// The whole picture, kWidth x kHeight.
Picture render(const TextAdapter& video, Phase phase);

}  // namespace vz::render
