/*
 * Fits the PC's picture into a terminal using whole-number arithmetic on positions. The layout
 * step turns the text grid into a pixel area, has the scale chosen for it, centres the result and
 * then nudges it onto the cell grid where that is possible. The bands are computed apart from
 * this, in unscaled PC pixels.
 */
#include "platform/pixels/geometry.hpp"

#include <cmath>

namespace vz::pixels {

std::optional<Scale> choose_scale(int width, int height, int picture_width, int picture_height, int text_width,
                                  int text_height) {
  if (picture_width <= 0 || picture_height <= 0 || width < picture_width || height < picture_height)
    return std::nullopt;
  Scale best;
  double best_distance = 1e9;
  for (int x = 1; x * picture_width <= width; ++x) {
    for (int y = 1; y * picture_height <= height; ++y) {
      // Distance of the shape from 4:3 as a ratio, so that too wide and too tall weigh alike.
      const double shape = static_cast<double>(text_width * x) / static_cast<double>(text_height * y);
      // A 640 x 400 text area at 1 x 1 has the shape 1.6 and the distance ln 1.2, about 0.18. At 5
      // x 6 it is 3200 x 2400, exactly 4:3, with distance 0.
      const double distance = std::fabs(std::log(shape * 3.0 / 4.0));
      const bool nearer = distance < best_distance - 1e-9;
      // 1 x 1 and 2 x 2 have the same shape; the tolerance keeps rounding from deciding between
      // them, and the larger block area wins.
      const bool as_near_and_larger = std::fabs(distance - best_distance) <= 1e-9 && x * y > best.x * best.y;
      if (nearer || as_near_and_larger) {
        best = Scale{x, y};
        best_distance = distance;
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
  const int cell_width = terminal.cell_width();
  const int cell_height = terminal.cell_height();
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
  // Neither difference is negative, because choose_scale accepts only scales that fit the area. An
  // odd pixel left over goes to the right or the bottom.
  layout.left = (area_width - layout.width) / 2;
  layout.top = (area_height - layout.height) / 2;
  if (row_pitch > 0 && row_pitch * scale->y == cell_height) {
    // Up to the nearest position where the text rows start on terminal rows, if it stays inside.
    const int text_top = layout.top + border_top * scale->y;
    // With cells 16 high and text starting at pixel 37, up is 5. If the picture's top is less than
    // 5 it stays centred, and rows_on_cells then reports false.
    const int up = text_top % cell_height;
    if (layout.top - up >= 0) layout.top -= up;
  }
  return layout;
}

std::vector<Band> picture_bands(int picture_height, int border_top, int text_rows, int font_height) {
  std::vector<Band> bands;
  bands.push_back(Band{0, border_top});
  int y = border_top;
  // A text row that would not fit whole gets no band of its own; its lines fall into the rest.
  for (int row = 0; row < text_rows && y + font_height <= picture_height; ++row, y += font_height)
    bands.push_back(Band{y, font_height});
  if (y < picture_height) bands.push_back(Band{y, picture_height - y});
  return bands;
}

}  // namespace vz::pixels
