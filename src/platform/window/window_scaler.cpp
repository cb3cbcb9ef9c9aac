/*
 * Copies the text area into the window's memory through two tables that name the dot for each
 * window column and the scan line for each window line. place builds the tables and has to come
 * before scale, which uses window_part to find the window pixels to write. The search in
 * window_part relies on both tables rising from start to end.
 */
#include "platform/window/window_scaler.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vz::window {

namespace {

template <int Bytes>
void write_line(const std::uint8_t* source, const std::uint16_t* column_of, int width, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t v = 0;
    std::memcpy(&v, source + std::size_t{column_of[x]} * 4, 4);
    if constexpr (Bytes == 4) {
      std::memcpy(out + static_cast<std::size_t>(x) * 4, &v, 4);
    } else {
      // The low bytes of the value, in the machine's order, as SDL keeps smaller pixels.
      for (int b = 0; b < Bytes; ++b) {
        // For 3 bytes the shifts are 0, 8, 16 on a little-endian machine and 16, 8, 0 on a
        // big-endian one.
        const int shift = (std::endian::native == std::endian::big ? Bytes - 1 - b : b) * 8;
        out[static_cast<std::size_t>(x) * Bytes + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> shift);
      }
    }
  }
}

}  // namespace

void Scaler::place(Rect area, int text_columns) {
  if (area == area_ && text_columns == columns_ && !column_of_.empty()) return;
  area_ = area;
  columns_ = text_columns;
  column_of_ = column_map(area.width(), text_columns);
  line_of_ = line_map(area.height());
}

Rect Scaler::window_part(const Rect& part) const {
  const auto span = [](const std::vector<std::uint16_t>& map, int from, int to) {
    const auto lo = std::lower_bound(map.begin(), map.end(), from);
    const auto hi = std::lower_bound(lo, map.end(), to);
    return std::pair{static_cast<int>(lo - map.begin()), static_cast<int>(hi - map.begin())};
  };
  const auto [y0, y1] = span(line_of_, part.top, part.bottom);
  const auto [x0, x1] = span(column_of_, part.left, part.right);
  return Rect{area_.left + x0, area_.top + y0, area_.left + x1, area_.top + y1};
}

Rect Scaler::scale(const void* source, std::size_t stride, const Rect& text_part, const Target& target) const {
  const Rect part = window_part(text_part);
  const auto* src = static_cast<const std::uint8_t*>(source);
  const auto bytes = static_cast<std::size_t>(target.bytes_per_pixel);
  const std::size_t line_bytes = static_cast<std::size_t>(part.width()) * bytes;
  // Starts at the part's first column, since write_line counts x from 0.
  const std::uint16_t* columns = column_of_.data() + (part.left - area_.left);
  const std::uint8_t* previous = nullptr;
  int previous_line = -1;
  for (int y = part.top; y < part.bottom; ++y) {
    const int line = line_of_[static_cast<std::size_t>(y - area_.top)];
    std::uint8_t* out =
        target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::size_t>(part.left) * bytes;
    // An enlarged scan line fills several window lines, and the repeats are copied from the line
    // just written. The starting -1 matches no table entry, so previous is set before it is read.
    if (line == previous_line) {
      std::memcpy(out, previous, line_bytes);
    } else {
      const std::uint8_t* from = src + static_cast<std::size_t>(line) * stride * 4;
      switch (target.bytes_per_pixel) {
        case 1: write_line<1>(from, columns, part.width(), out); break;
        case 2: write_line<2>(from, columns, part.width(), out); break;
        case 3: write_line<3>(from, columns, part.width(), out); break;
        default: write_line<4>(from, columns, part.width(), out); break;
      }
    }
    previous = out;
    previous_line = line;
  }
  return part;
}

}  // namespace vz::window
