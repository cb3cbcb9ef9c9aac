/*
 * Picks the painter for a protocol and keeps the record of what the terminal shows.
 * TerminalPicture pairs the last pixels with a flag per row; changed compares a new picture with
 * them and treats a row without its flag as different. Whoever sends pixels or scrolls the
 * terminal must then call update, move_rows or forget_rows, or later comparisons go wrong.
 */
#include "platform/pixels/painter.hpp"

#include <algorithm>
#include <cstring>

#include "platform/terminal/escapes.hpp"

namespace vz::pixels {

std::unique_ptr<Painter> make_sixel_painter(const Layout& layout);
std::unique_ptr<Painter> make_kitty_painter(const Layout& layout);

// Protocol::none has no painter and gives null.
std::unique_ptr<Painter> make_painter(Protocol protocol, const Layout& layout) {
  switch (protocol) {
    case Protocol::sixel: return make_sixel_painter(layout);
    case Protocol::kitty: return make_kitty_painter(layout);
    case Protocol::none: break;
  }
  return nullptr;
}

// All rows start unknown, so the blank pixels are never taken for what the terminal shows.
TerminalPicture::TerminalPicture()
    : shown_{render::kWidth, render::kHeight,
             std::vector<render::Pixel>(static_cast<std::size_t>(render::kWidth * render::kHeight))},
      known_(static_cast<std::size_t>(render::kHeight), false) {}

Rect TerminalPicture::changed(const render::Picture& picture, Band band) const {
  int left = picture.width;
  int right = 0;
  for (int y = band.top; y < band.top + band.height; ++y) {
    // One unknown row is enough to return the whole band at full width.
    if (!known(y)) return Rect{0, band.top, picture.width, band.top + band.height};
    const render::Pixel* now = &picture.pixels[static_cast<std::size_t>(y * picture.width)];
    const render::Pixel* was = &shown_.pixels[static_cast<std::size_t>(y * picture.width)];
    // The two scans below have no bound of their own and rely on this test to skip equal rows.
    // Differences at columns 10 and 20 give l = 10 and r = 21, as the right edge is exclusive.
    if (std::memcmp(now, was, sizeof(render::Pixel) * static_cast<std::size_t>(picture.width)) == 0) continue;
    int l = 0;
    while (now[l] == was[l]) ++l;
    int r = picture.width;
    while (now[r - 1] == was[r - 1]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  // Without a difference, left is still the picture's width and right still 0.
  if (right <= left) return Rect{0, band.top, 0, band.top};
  return Rect{left, band.top, right, band.top + band.height};
}

void TerminalPicture::update(const render::Picture& picture, Rect rect) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    const auto start = static_cast<std::size_t>(y * picture.width);
    std::copy(picture.pixels.begin() + static_cast<std::ptrdiff_t>(start) + rect.left,
              picture.pixels.begin() + static_cast<std::ptrdiff_t>(start) + rect.right,
              shown_.pixels.begin() + static_cast<std::ptrdiff_t>(start) + rect.left);
    // A row is known once it is known whole.
    if (rect.left == 0 && rect.right == picture.width) known_[static_cast<std::size_t>(y)] = true;
  }
}

// Sets the flags only; the pixels must have been stored before, for example by updates narrower
// than a row.
void TerminalPicture::mark_known(int top, int bottom) {
  for (int y = top; y < bottom; ++y) known_[static_cast<std::size_t>(y)] = true;
}

void TerminalPicture::move_rows(int top, int from, int height) {
  const auto width = static_cast<std::ptrdiff_t>(shown_.width);
  auto row = [&](int y) { return shown_.pixels.begin() + y * width; };
  // The ranges may overlap, so the copy runs away from the source. Moving 32 rows from 16 to 0
  // reads row 16 before row 32 is written over it; a move downwards has to start with the last
  // row. Each row's flag travels with its pixels.
  if (top < from) {
    for (int i = 0; i < height; ++i) {
      std::copy(row(from + i), row(from + i + 1), row(top + i));
      known_[static_cast<std::size_t>(top + i)] = known_[static_cast<std::size_t>(from + i)];
    }
  } else {
    for (int i = height - 1; i >= 0; --i) {
      std::copy(row(from + i), row(from + i + 1), row(top + i));
      known_[static_cast<std::size_t>(top + i)] = known_[static_cast<std::size_t>(from + i)];
    }
  }
}

void TerminalPicture::forget_rows(int top, int height) {
  for (int y = top; y < top + height; ++y) known_[static_cast<std::size_t>(y)] = false;
}

// The colour must come before the erase, which fills the cells with the background set at that
// moment.
std::string border_fill(render::Pixel border) {
  std::string out{vz::esc::kSgrStart};
  vz::esc::append_sgr_direct(out, true, border.r, border.g, border.b);
  out += vz::esc::kSgrEnd;
  out += vz::esc::kEraseScreen;
  return out;
}

}  // namespace vz::pixels
