#pragma once
// Opening the files fonts are read from: only regular files, and never in a way that blocks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/fonts.hpp"
#include "platform/posix/fd.hpp"

namespace vz {

// The file opened for reading when it is a regular file (a link counts by its target). It is
// opened without blocking, so a FIFO or a device named like a font is refused at once rather than
// waiting for a writer.
Fd open_regular_file(const std::string& path);

// A font read from a file, in code page 437 order, and the codes whose character it has a glyph for
// (the others are blank).
struct CodedFont {
  Font font;
  std::array<bool, 256> present{};
};

// The whole regular file when it holds at most max_bytes.
std::optional<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace vz
