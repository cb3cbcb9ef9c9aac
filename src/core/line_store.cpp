/*
 * Reads and deletes lines by number, ignoring a deletion outside 1..1000.
 */
#include "core/line_store.hpp"

#include <algorithm>

namespace vz {

const std::string& LineStore::T(int n) const {
  static const std::string empty;
  if (n < 1 || n > kCapacity) return empty;
  return lines[static_cast<std::size_t>(n - 1)];
}

void LineStore::delete_line(int n) {
  if (n < 1 || n > kCapacity) return;
  std::move(lines.begin() + n, lines.end(), lines.begin() + (n - 1));
  // For n = 1000 nothing moves, and this alone empties the line.
  lines.back().clear();
}

}  // namespace vz
