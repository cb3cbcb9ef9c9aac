#pragma once
// Commands of the kitty graphics protocol for parts of the PC's picture: pure, picture in, bytes
// out. Pixels go as 24-bit RGB, compressed (zlib) and in base64, in chunks the protocol allows;
// every command asks the terminal to send no answer, so none can reach the keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pixels/geometry.hpp"
#include "platform/pixels/sixel.hpp"
#include "platform/render/renderer.hpp"

namespace vz::pixels {

// Where an image is placed: the cell (0-based) and the pixel offset inside it.
struct Placement {
  int row = 0;
  int column = 0;
  int x_offset = 0;
  int y_offset = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The placement of a picture pixel position in a terminal of cells of this size.
Placement placement_at(int x, int y, int cell_width, int cell_height);

// The rectangle scaled, as RGB bytes row after row.
std::string rgb_bytes(const render::Picture& picture, Rect rect, Scale scale);
// Standard base64 (RFC 4648) with padding.
std::string base64(std::string_view bytes);

// Sends the rectangle as image `id` and shows it at `where` (placement 1 of the image; the cursor
// does not move).
std::string kitty_transmit(std::uint32_t id, const render::Picture& picture, Rect rect, Scale scale, Placement where);
// Shows image `id` at `where` instead of where it was.
std::string kitty_place(std::uint32_t id, Placement where);
// Replaces the part of image `id` at (x, y) (its own pixels) with the rectangle.
std::string kitty_edit(std::uint32_t id, const render::Picture& picture, Rect rect, Scale scale, int x, int y);
// Removes image `id` from the screen and the terminal's memory.
std::string kitty_delete(std::uint32_t id);

}  // namespace vz::pixels
