#include "core/line_store.hpp"

#include <cstddef>

namespace vz {

const std::string& LineStore::T(int n) const {
  static const std::string empty;
  if (n < 1 || n > kCapacity || static_cast<std::size_t>(n) > lines.size()) return empty;
  return lines[static_cast<std::size_t>(n - 1)];
}

std::string& LineStore::at(int n) {
  const auto index = static_cast<std::size_t>(n - 1);
  if (index >= lines.size()) lines.resize(index + 1);
  return lines[index];
}

void LineStore::delete_line(int n) {
  if (n < 1 || n > kCapacity || static_cast<std::size_t>(n) > lines.size()) return;
  lines.erase(lines.begin() + (n - 1));
}

}  // namespace vz
