#pragma once
// A font read from a file; the files themselves are opened as regular files only
// (platform/posix/regular_file.hpp), never in a way that blocks.
#include <array>

#include "pc/fonts.hpp"
#include "platform/posix/regular_file.hpp"

namespace vz {

// A font read from a file, in code page 437 order, and the codes whose character it has a glyph for
// (the others are blank).
struct CodedFont {
  Font font;
  std::array<bool, 256> present{};
};

}  // namespace vz
