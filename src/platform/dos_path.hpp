#pragma once
// The separators of a DOS path on this system.

namespace vz {

// "/" separates directories on this system as "\" does on the PC.
constexpr bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace vz
