#pragma once
// The text area scaled into a window's memory in one pass: each window pixel the nearest dot, as
// the column and line maps of window_geometry name it, written in the window's own pixel format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window/window_geometry.hpp"

namespace vz::window {

// The window's memory: rows of `pitch` bytes, pixels of 1 to 4 bytes.
struct Target {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  int bytes_per_pixel = 4;
};

class Scaler {
 public:
  // Places the text area; the maps are made again only when the place or the mode changed.
  void place(Rect area, int text_columns);
  const Rect& area() const { return area_; }

  // The part of the window (in window coordinates) that shows a part of the text area.
  Rect window_part(const Rect& part) const;

  // Writes that part of the window from the text area's pixels: `source` holds 4-byte values
  // already in the window's format, `stride` values from one scan line to the next (the text
  // area's first dot at source[0]). Returns that part.
  Rect scale(const void* source, std::size_t stride, const Rect& part, const Target& target) const;

 private:
  Rect area_{};
  int columns_ = 0;
  std::vector<std::uint16_t> column_of_;
  std::vector<std::uint16_t> line_of_;
};

}  // namespace vz::window
