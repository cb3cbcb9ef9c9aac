#pragma once
// Files read from outside (fonts, terminfo entries): only regular files, never opened in a way that
// blocks, and never read past a bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/fd.hpp"

namespace vz {

// The file opened for reading when it is a regular file (a link counts by its target). It is
// opened without blocking, so a FIFO or a device put in its place is refused at once rather than
// waiting for a writer.
Fd open_regular_file(const std::string& path);

// The whole regular file when it holds at most max_bytes.
std::optional<std::vector<std::uint8_t>> read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace vz
