#include "platform/render/renderer.hpp"

#include <algorithm>

namespace vz::render {

namespace {

// The VGA's 400-line modes run at 70 frames a second.
constexpr std::uint64_t kFramesPerSecond = 70;
constexpr std::uint64_t kCursorFrames = 8;
constexpr std::uint64_t kTextFrames = 16;

std::uint64_t frame_at(std::uint64_t us) {
  return us * kFramesPerSecond / 1'000'000;
}

void fill(Picture& out, int x0, int y0, int x1, int y1, Pixel c) {
  for (int y = std::max(y0, 0); y < std::min(y1, out.height); ++y)
    std::fill(out.pixels.begin() + y * out.width + std::max(x0, 0),
              out.pixels.begin() + y * out.width + std::min(x1, out.width), c);
}

}  // namespace

Phase phase_at(std::uint64_t us) {
  const std::uint64_t f = frame_at(us);
  return Phase{(f / kTextFrames) % 2 == 0, (f / kCursorFrames) % 2 == 0};
}

std::uint64_t next_phase_change_us(std::uint64_t us) {
  // The phases change together with the cursor, at multiples of 8 frames.
  const std::uint64_t next_frame = (frame_at(us) / kCursorFrames + 1) * kCursorFrames;
  std::uint64_t t = (next_frame * 1'000'000 + kFramesPerSecond - 1) / kFramesPerSecond;
  while (frame_at(t) < next_frame) ++t;
  return t;
}

Pixel to_pixel(Rgb666 c) {
  return Pixel{scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b), 255};
}

CursorLines cursor_lines(std::uint16_t shape, int font_height) {
  // Bit 5 of the start line hides the cursor.
  if ((shape & 0x2000) != 0) return {};
  int first = (shape >> 8) & 0xFF;
  int last = shape & 0xFF;
  // The VGA BIOS's cursor emulation: a shape given in the lines of an 8-line cell is placed in
  // the cell of the loaded font, whose last line is m. Values of 32 and more are taken as they are.
  const int m = font_height - 1;
  if (first < 32 && last < 32) {
    if (last < first) {
      // An end above the start: from the end line to the bottom of the cell (an end of 0 stays).
      if (last != 0) {
        first = last;
        last = m;
      }
    } else if (last > 3) {
      if (first + 2 < last) {
        // A block of four lines or more: from its start to the bottom when it starts in the top
        // three lines, else the lower half of the cell.
        if (first > 2) first = (m + 1) / 2;
        last = m;
      } else {
        // An underline of one to three lines keeps its thickness at the bottom of the cell, one
        // line above the last from 14-line cells on (0607 hex: lines 6-7 of 8, 11-12 of 14, 13-14
        // of 16).
        first = m - (last - first);
        last = m;
        if (m > 12) {
          --first;
          --last;
        }
      }
    }
  }
  // The VGA shows no cursor when its start line lies below its end line, and none of the lines
  // past the cell.
  last = std::min(last & 0x1F, m);
  first &= 0x1F;
  if (first > last) return {};
  return {first, last};
}

CellLook cell_look(const TextAdapter& video, Phase phase, int index) {
  const Cell cell = video.cell(index);
  const bool blink_bit = (cell.attr & 0x80) != 0;
  const int background = background_colour(cell.attr, video.blinking());
  CellLook look;
  look.ch = cell.ch;
  look.cursor = to_pixel(video.colour_rgb(cell.attr & 15));
  look.back = to_pixel(video.colour_rgb(background));
  look.glyph = (video.blinking() && blink_bit && !phase.text_on) ? look.back : look.cursor;
  if (index == cursor_cell(video) && phase.cursor_on)
    look.cursor_lines = cursor_lines(video.cursor_shape(), video.font_height());
  return look;
}

int cursor_cell(const TextAdapter& video) {
  const int row = video.cursor_row();
  const int column = video.cursor_column();
  if (row < 0 || row >= video.rows() || column < 0 || column >= video.columns()) return -1;
  return row * video.columns() + column;
}

bool any_blinking_cell(const TextAdapter& video) {
  if (!video.blinking()) return false;
  for (int i = 0; i < video.cell_count(); ++i)
    if ((video.cell(i).attr & 0x80) != 0) return true;
  return false;
}

void draw_cell(const Font& font, int columns, int row, int column, const CellLook& look, Picture& out) {
  const int dot = dot_width(columns);
  const int x0 = kBorderX + column * 9 * dot;
  const int y0 = kBorderY + row * font.height;
  // The ninth dot repeats the eighth for the line-drawing codes C0 to DF hex, as the adapter's
  // line-graphics mode does, so frames and blocks join; for every other code it is background.
  const bool line_graphics = look.ch >= 0xC0 && look.ch <= 0xDF;
  const Pixel ink[2] = {look.back, look.glyph};
  const std::uint8_t* rows = &font.glyphs[static_cast<std::size_t>(look.ch * font.height)];
  const int lines = std::min(font.height, kBorderY + kTextHeight - y0);
  for (int line = 0; line < lines; ++line) {
    Pixel* p = &out.pixels[static_cast<std::size_t>((y0 + line) * out.width + x0)];
    if (line >= look.cursor_lines.first && line <= look.cursor_lines.last) {
      std::fill(p, p + 9 * dot, look.cursor);
      continue;
    }
    const unsigned bits = rows[line];
    const unsigned ninth = line_graphics ? bits & 1u : 0u;
    if (dot == 1) {
      for (int d = 0; d < 8; ++d) p[d] = ink[(bits >> (7 - d)) & 1u];
      p[8] = ink[ninth];
    } else {
      for (int d = 0; d < 8; ++d) p[2 * d] = p[2 * d + 1] = ink[(bits >> (7 - d)) & 1u];
      p[16] = p[17] = ink[ninth];
    }
  }
}

void draw_frame(const TextAdapter& video, Picture& out) {
  const Pixel border = to_pixel(video.palette(video.border_entry()));
  const int text_bottom = kBorderY + video.rows() * video.font_height();
  const int picture_bottom = kBorderY + kTextHeight;
  fill(out, 0, 0, out.width, kBorderY, border);
  fill(out, 0, picture_bottom, out.width, out.height, border);
  fill(out, 0, kBorderY, kBorderX, picture_bottom, border);
  fill(out, kBorderX + kTextWidth, kBorderY, out.width, picture_bottom, border);
  // The scan lines below the last full character row (a 9- or 13-line font leaves a few): a font
  // load moves the end of the display area up to rows x height, so they are overscan and show the
  // border colour, as on the VGA.
  fill(out, kBorderX, text_bottom, kBorderX + kTextWidth, picture_bottom, border);
}

Picture render(const TextAdapter& video, Phase phase) {
  Picture out{kWidth, kHeight, std::vector<Pixel>(static_cast<std::size_t>(kWidth * kHeight))};
  draw_frame(video, out);
  const Font& font = video.font();
  for (int row = 0; row < video.rows(); ++row)
    for (int column = 0; column < video.columns(); ++column)
      draw_cell(font, video.columns(), row, column, cell_look(video, phase, row * video.columns() + column), out);
  return out;
}

}  // namespace vz::render
