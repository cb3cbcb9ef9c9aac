#pragma once
// PNG bytes of pictures of the PC screen.
#include <cstdint>
#include <vector>

#include "platform/render/renderer.hpp"

namespace vz::png {

// fast: libdeflate (zlib where it cannot be loaded), the rows unfiltered or all filtered by Up,
// whichever is smaller (10-20 ms for a screen). smallest: the rows also filtered one by one, the
// smallest of the three compressed again by Zopfli (about a second), for pictures that are kept.
enum class Packing { fast, smallest };

// The PNG bytes of a picture, every pixel drawn as a scale x scale block (1..16): a palette image
// at the smallest bit depth that holds its colours (8-bit RGB for more than 256), with a pHYs
// chunk giving the PC pixel's shape on a 4:3 screen (20 wide to 27 high); empty when it cannot be
// encoded.
std::vector<std::uint8_t> encode(const render::Picture& picture, int scale = 1, Packing packing = Packing::fast);

}  // namespace vz::png
