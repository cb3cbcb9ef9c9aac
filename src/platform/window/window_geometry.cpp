#include "platform/window/window_geometry.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/render/renderer.hpp"

namespace vz::window {

namespace {

constexpr int kMaxScale = 8;
constexpr int kDots = 9;
// The order in which the dots of a cell get a window column more than the others: the glyphs'
// strokes lie in dots 1 to 6 (and 0), while dot 7 is blank in most letters and dot 8 repeats it
// or is blank.
constexpr std::array<int, kDots> kWideFirst{1, 2, 3, 4, 5, 6, 0, 7, 8};

// The border around a text area of k: the PC picture's share, in whole window pixels.
int border_x(int k) {
  return (render::kBorderX * 80 * k + render::kTextWidth - 1) / render::kTextWidth;
}
int border_y(int k) {
  return (render::kBorderY * 60 * k + render::kTextHeight - 1) / render::kTextHeight;
}

// The largest k whose text area and border fit in w x h (at least 1).
int fitting_k(int w, int h) {
  int k = std::max(1, std::min(w / 80, h / 60));
  while (k > 1 && (80 * k + 2 * border_x(k) > w || 60 * k + 2 * border_y(k) > h)) --k;
  return k;
}

}  // namespace

int scale_from_environment(const Environment& environment) {
  const std::string text(environment("VIDEZIZA_SCALE"));
  if (text.empty()) return 0;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0' || n < 1 || n > kMaxScale) return 0;
  return static_cast<int>(n);
}

namespace {

// An area of width x height centred in the window.
Rect centred(int window_width, int window_height, int width, int height) {
  const int left = (window_width - width) / 2;
  const int top = (window_height - height) / 2;
  return Rect{left, top, left + width, top + height};
}

}  // namespace

Rect text_area_place(int window_width, int window_height, int scale) {
  if (scale == 1 && window_width >= render::kWidth && window_height >= render::kHeight)
    return centred(window_width, window_height, render::kTextWidth, render::kTextHeight);
  const int k = fitting_k(window_width, window_height);
  return centred(window_width, window_height, 80 * k, 60 * k);
}

Rect first_window(int desktop_width, int desktop_height, int scale) {
  if (scale == 1) return Rect{0, 0, render::kWidth, render::kHeight};
  const int k = scale > 1 ? 9 * scale : fitting_k(desktop_width * 95 / 100, desktop_height * 95 / 100);
  return Rect{0, 0, 80 * k + 2 * border_x(k), 60 * k + 2 * border_y(k)};
}

std::vector<std::uint16_t> column_map(int width, int text_columns) {
  std::vector<std::uint16_t> map(static_cast<std::size_t>(std::max(width, 0)));
  const int cells = text_columns == 40 ? 40 : 80;
  const int dot = render::dot_width(cells);
  std::size_t x = 0;
  for (int c = 0; c < cells; ++c) {
    const int cell_columns = (c + 1) * width / cells - c * width / cells;
    std::array<int, kDots> columns{};
    for (int d = 0; d < kDots; ++d) columns[static_cast<std::size_t>(d)] = cell_columns / kDots;
    for (int i = 0; i < cell_columns % kDots; ++i)
      ++columns[static_cast<std::size_t>(kWideFirst[static_cast<std::size_t>(i)])];
    for (int d = 0; d < kDots; ++d)
      for (int n = 0; n < columns[static_cast<std::size_t>(d)]; ++n)
        map[x++] = static_cast<std::uint16_t>((c * kDots + d) * dot);
  }
  return map;
}

std::vector<std::uint16_t> line_map(int height) {
  std::vector<std::uint16_t> map(static_cast<std::size_t>(std::max(height, 0)));
  for (int y = 0; y < height; ++y)
    map[static_cast<std::size_t>(y)] =
        static_cast<std::uint16_t>(std::min((2 * y + 1) * render::kTextHeight / (2 * height), render::kTextHeight - 1));
  return map;
}

}  // namespace vz::window
