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
  int first = (shape >> 8) & 0x1F;
  int last = shape & 0x1F;
  // The BIOS's cursor emulation: lines given for an 8-line cell are moved to the same place in a
  // taller one (the start line to the top of its scaled band, the end line to the bottom of its
  // band), and a two-line underline stays two lines at the bottom.
  if (font_height > 8 && first < 8 && last < 8) {
    if (last == first + 1)
      first = (last + 1) * font_height / 8 - 2;
    else
      first = first * font_height / 8;
    last = (last + 1) * font_height / 8 - 1;
  }
  // The VGA shows no cursor when its start line lies below its end line.
  last = std::min(last, font_height - 1);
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
  const bool cursor_here = video.cursor_row() * video.columns() + video.cursor_column() == index &&
                           video.cursor_row() < video.rows() && video.cursor_column() < video.columns() &&
                           video.cursor_row() >= 0 && video.cursor_column() >= 0;
  if (cursor_here && phase.cursor_on) look.cursor_lines = cursor_lines(video.cursor_shape(), video.font_height());
  return look;
}

void draw_cell(const Font& font, int columns, int row, int column, const CellLook& look, Picture& out) {
  const int dot = columns == 40 ? 2 : 1;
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
  // The scan lines of the 400-line picture below the last full character row (a 9- or 13-line
  // font leaves a few) show no character: they stay dark inside the picture, not border.
  fill(out, kBorderX, text_bottom, kBorderX + kTextWidth, picture_bottom, Pixel{});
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
