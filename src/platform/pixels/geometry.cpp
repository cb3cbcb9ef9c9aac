/*
 * Fits the PC picture into a terminal's pixels in whole-number arithmetic. layout_picture caps the
 * claimed size, cuts the area to whole cells, lets choose_scale pick the scale, centres the result
 * and may shift it up so that text rows meet terminal rows; rows_on_cells tests a finished layout
 * for that alignment. picture_bands works in unscaled PC pixels and needs no layout. No state is
 * kept, and a terminal too small or without pixel sizes yields an empty optional.
 */
#include "platform/pixels/geometry.hpp"

#include <algorithm>
#include <cstdint>

namespace vz::pixels {

std::optional<Scale> choose_scale(int width, int height, int picture_width, int picture_height, int text_width,
                                  int text_height) {
  width = std::min(width, kMaxTerminalPixels);
  height = std::min(height, kMaxTerminalPixels);
  if (picture_width <= 0 || picture_height <= 0 || width < picture_width || height < picture_height)
    return std::nullopt;
  // How far a shape lies from 4:3, as the fraction far / near >= 1 of the shape and 4:3, the
  // larger over the smaller, so that too wide and too tall by the same ratio weigh alike. Exact in
  // whole numbers: (text_width * x * 3) against (text_height * y * 4).
  struct Distance {
    std::int64_t far = 1;
    std::int64_t near = 1;
  };
  auto distance = [&](int x, int y) {
    // With a 640 x 400 text area, scale 1 x 1 gives 1920 against 1600, a distance of 1.2, while 5
    // x 6 gives 9600 against 9600, exactly 4:3.
    const std::int64_t wide = std::int64_t{text_width} * x * 3;
    const std::int64_t tall = std::int64_t{text_height} * y * 4;
    return wide >= tall ? Distance{wide, tall} : Distance{tall, wide};
  };
  std::optional<Scale> best;
  Distance best_distance;
  for (int x = 1; x * picture_width <= width; ++x) {
    for (int y = 1; y * picture_height <= height; ++y) {
      const Distance d = distance(x, y);
      // d.far / d.near against best.far / best.near, cross-multiplied.
      const std::int64_t here = d.far * best_distance.near;
      const std::int64_t there = best_distance.far * d.near;
      // The first pair must enter through !best, because best_distance starts at 1/1 and no
      // distance is smaller. On a tie the larger block wins, so 2 x 2 replaces 1 x 1.
      if (!best || here < there || (here == there && x * y > best->x * best->y)) {
        best = Scale{x, y};
        best_distance = d;
      }
    }
  }
  return best;
}

bool rows_on_cells(const Layout& layout, int row_pitch, int border_top) {
  return row_pitch > 0 && row_pitch * layout.scale.y == layout.cell_height &&
         (layout.top + border_top * layout.scale.y) % layout.cell_height == 0;
}

std::optional<Layout> layout_picture(const TerminalPixels& terminal, int picture_width, int picture_height,
                                     int text_width, int text_height, int row_pitch, int border_top,
                                     bool keep_last_row) {
  TerminalPixels believed = terminal;
  believed.width = std::min(terminal.width, kMaxTerminalPixels);
  believed.height = std::min(terminal.height, kMaxTerminalPixels);
  const int cell_width = believed.cell_width();
  const int cell_height = believed.cell_height();
  if (cell_width <= 0 || cell_height <= 0) return std::nullopt;
  const int area_width = cell_width * terminal.columns;
  const int area_height = cell_height * (terminal.rows - (keep_last_row ? 1 : 0));
  const auto scale = choose_scale(area_width, area_height, picture_width, picture_height, text_width, text_height);
  if (!scale) return std::nullopt;
  Layout layout;
  layout.scale = *scale;
  layout.cell_width = cell_width;
  layout.cell_height = cell_height;
  layout.width = picture_width * scale->x;
  layout.height = picture_height * scale->y;
  layout.left = (area_width - layout.width) / 2;
  layout.top = (area_height - layout.height) / 2;
  if (row_pitch > 0 && row_pitch * scale->y == cell_height) {
    // Up to the nearest position where the text rows start on terminal rows, if it stays inside.
    const int text_top = layout.top + border_top * scale->y;
    // With cells 16 high, scale 1, top 20 and border_top 8, the text starts at 28, so up is 12 and
    // the picture moves to 8, its text to 16. Where that would pass the top edge, the picture
    // stays centred and rows_on_cells answers false.
    const int up = text_top % cell_height;
    if (layout.top - up >= 0) layout.top -= up;
  }
  return layout;
}

std::vector<Band> picture_bands(int picture_height, int border_top, int text_rows, int font_height) {
  std::vector<Band> bands;
  bands.push_back(Band{0, border_top});
  int y = border_top;
  // A row that would not fit whole gets no band of its own; its scan lines fall into the last
  // band, so the bands follow one another without gaps.
  for (int row = 0; row < text_rows && y + font_height <= picture_height; ++row, y += font_height)
    bands.push_back(Band{y, font_height});
  if (y < picture_height) bands.push_back(Band{y, picture_height - y});
  return bands;
}

}  // namespace vz::pixels
