#pragma once
// Pictures of the PC screen as PNG files (decoded by libspng).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/png/png_encoder.hpp"
#include "platform/render/renderer.hpp"

namespace vz::png {

// The picture in PNG bytes, in RGBA; nothing when they are not a PNG the decoder takes.
std::optional<render::Picture> decode(std::span<const std::uint8_t> bytes);
std::optional<render::Picture> read_file(const std::string& path);

enum class Replace { never, allowed };
// Writes a picture to path, whole or not at all: the bytes go to a file of their own beside it,
// which takes the name only when complete (and is removed on a failure or an ending signal).
// With Replace::never an existing file is kept. Returns whether the file was written.
bool write_file(const std::string& path, const render::Picture& picture, Replace replace, int scale = 1,
                Packing packing = Packing::fast);

// Writes the picture as VIDEZnnn.PNG in the folder, with the lowest number that is free when the
// complete file is put in place (a file that appears meanwhile is kept); returns the name written.
std::optional<std::string> write_numbered(const std::string& folder, const render::Picture& picture);

}  // namespace vz::png
