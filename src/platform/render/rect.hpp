#pragma once
// A rectangle of pixels, [left, right) x [top, bottom): a part of the PC's picture, of a terminal's
// pixels or of a window.

namespace vz::render {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vz::render
