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
// Writes a picture to path. With Replace::never the file is created exclusively and an existing
// file is kept. A write that fails leaves no file behind; returns whether the file was written.
bool write_file(const std::string& path, const render::Picture& picture, Replace replace, int scale = 1,
                Packing packing = Packing::fast);

// Writes the picture as VIDEZnnn.PNG in the folder, with the lowest number that is free (each
// name created exclusively, so a file that appears meanwhile is kept); returns the name written.
std::optional<std::string> write_numbered(const std::string& folder, const render::Picture& picture);

}  // namespace vz::png
