#pragma once
// Sixel images of parts of the PC's picture: pure, picture in, bytes out.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixels/geometry.hpp"
#include "platform/render/rect.hpp"
#include "platform/render/renderer.hpp"

namespace vz::pixels {

using render::Rect;

// The colour registers of a VT340: an image that stays within them shows on every sixel terminal.
inline constexpr int kSixelRegisters = 16;
// xterm's largest image (its maxGraphicSize), in terminal pixels.
inline constexpr int kSixelMaxSize = 1000;

// A colour component in percent, as sixel colour definitions take it: the nearest whole percent
// (a terminal reading it back to 8 bits may be one step off).
constexpr int sixel_percent(std::uint8_t v) {
  return (v * 100 + 127) / 255;
}

// The distinct colours of a rectangle, counted up to limit + 1.
int colour_count(const render::Picture& picture, Rect rect, int limit);

// One sixel image of a grid of pixels drawn as blocks: column c of the grid widths[c] terminal
// pixels wide, row r heights[r] high (the grid's size). One colour register per distinct colour.
std::string sixel_image(const render::Picture& grid, const std::vector<int>& widths, const std::vector<int>& heights);

}  // namespace vz::pixels
