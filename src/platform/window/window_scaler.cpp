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
        const int shift = (std::endian::native == std::endian::big ? Bytes - 1 - b : b) * 8;
        out[static_cast<std::size_t>(x) * Bytes + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> shift);
      }
    }
  }
}

}  // namespace

void Scaler::place(Area area, int text_columns) {
  if (area == area_ && text_columns == columns_ && !column_of_.empty()) return;
  area_ = area;
  columns_ = text_columns;
  column_of_ = column_map(area.w, text_columns);
  line_of_ = line_map(area.h);
}

std::pair<int, int> Scaler::window_lines(int first, int last) const {
  const auto lo = std::lower_bound(line_of_.begin(), line_of_.end(), first);
  const auto hi = std::lower_bound(lo, line_of_.end(), last);
  return {area_.y + static_cast<int>(lo - line_of_.begin()), area_.y + static_cast<int>(hi - line_of_.begin())};
}

void Scaler::scale(const void* source, std::size_t stride, int first, int last, const Target& target) const {
  const auto [y0, y1] = window_lines(first, last);
  const auto* src = static_cast<const std::uint8_t*>(source);
  const auto bytes = static_cast<std::size_t>(target.bytes_per_pixel);
  const std::size_t line_bytes = static_cast<std::size_t>(area_.w) * bytes;
  const std::uint8_t* previous = nullptr;
  int previous_line = -1;
  for (int y = y0; y < y1; ++y) {
    const int line = line_of_[static_cast<std::size_t>(y - area_.y)];
    std::uint8_t* out =
        target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::size_t>(area_.x) * bytes;
    if (line == previous_line) {
      std::memcpy(out, previous, line_bytes);
    } else {
      const std::uint8_t* from = src + static_cast<std::size_t>(line) * stride * 4;
      switch (target.bytes_per_pixel) {
        case 1: write_line<1>(from, column_of_.data(), area_.w, out); break;
        case 2: write_line<2>(from, column_of_.data(), area_.w, out); break;
        case 3: write_line<3>(from, column_of_.data(), area_.w, out); break;
        default: write_line<4>(from, column_of_.data(), area_.w, out); break;
      }
    }
    previous = out;
    previous_line = line;
  }
}

}  // namespace vz::window
