#pragma once
// The line store: the document's lines T(1) to T(1000) and their count ANZ. Only the lines that
// have been written are held; every other line reads as empty. The bytes of the lines lie one
// after another in a few blocks that never move, so a line costs its bytes and one view.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vz {

struct LineStore {
  static constexpr int kCapacity = 1000;
  static constexpr int kMaxLineLength = 100;

  std::int16_t ANZ = 0;

  // T(n) for 1 <= n <= 1000; any other n reads as an empty line. The view lasts until the store
  // is cleared or moved into.
  std::string_view T(int n) const;
  // Writes T(n), 1 <= n <= 1000, from any text (a view into the store too): the store grows to
  // hold it.
  void set(int n, std::string_view text);
  // Deletes T(n): later lines move down one place, T(1000) becomes empty. ANZ is the caller's.
  void delete_line(int n);
  // The lines held: T(1) to T(held()) were written.
  int held() const { return static_cast<int>(lines_.size()); }
  // Holds no line any more (ANZ is the caller's).
  void clear();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  // A copy of the text in the last block, or in a new one.
  std::string_view keep(std::string_view text);

  std::vector<Block> blocks_;
  std::vector<std::string_view> lines_;  // T(n) is lines_[n - 1], for n up to lines_.size()
  std::size_t kept_ = 0;                 // bytes in all blocks, for the size of the next one
};

}  // namespace vz
