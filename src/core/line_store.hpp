#pragma once
// The line store: the document's lines T(1) to T(1000) and their count ANZ. Only the lines that
// have been written are held; every other line reads as empty.
#include <cstdint>
#include <string>
#include <vector>

namespace vz {

struct LineStore {
  static constexpr int kCapacity = 1000;
  static constexpr int kMaxLineLength = 100;

  std::vector<std::string> lines;  // T(n) is lines[n - 1], for n up to lines.size()
  std::int16_t ANZ = 0;

  // T(n) for 1 <= n <= 1000; any other n reads as an empty line.
  const std::string& T(int n) const;
  // Writable T(n), 1 <= n <= 1000: the store grows to hold it.
  std::string& at(int n);
  // Deletes T(n): later lines move down one place, T(1000) becomes empty. ANZ is the caller's.
  void delete_line(int n);
};

}  // namespace vz
