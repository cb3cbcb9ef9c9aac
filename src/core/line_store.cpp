#include "core/line_store.hpp"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

// A new block holds about as much as the store holds already, from 1 kB to 16 kB: a short
// document takes little, a long one few blocks, and at most one block is partly empty.
constexpr std::size_t kSmallestBlock = 1024;
constexpr std::size_t kLargestBlock = 16384;

}  // namespace

std::string_view LineStore::T(int n) const {
  if (n < 1 || n > kCapacity || n > held()) return {};
  return lines_[static_cast<std::size_t>(n - 1)];
}

std::string_view LineStore::keep(std::string_view text) {
  if (text.empty()) return {};
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < text.size()) {
    const std::size_t size = std::max(text.size(), std::clamp(kept_, kSmallestBlock, kLargestBlock));
    // Left uninitialised: every byte is written before it is read (the browser build's library
    // has no make_unique_for_overwrite).
    blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size, 0});  // NOLINT(modernize-make-unique)
  }
  Block& block = blocks_.back();
  char* at = block.bytes.get() + block.used;
  std::memcpy(at, text.data(), text.size());
  block.used += text.size();
  kept_ += text.size();
  return {at, text.size()};
}

void LineStore::set(int n, std::string_view text) {
  if (n < 1 || n > kCapacity) return;
  const auto index = static_cast<std::size_t>(n - 1);
  // A line rewritten leaves its old bytes in place: the text may be a view of them.
  const std::string_view kept = keep(text);
  if (index == lines_.size()) {
    lines_.push_back(kept);
    return;
  }
  if (index > lines_.size()) lines_.resize(index + 1);
  lines_[index] = kept;
}

void LineStore::delete_line(int n) {
  if (n < 1 || n > kCapacity || n > held()) return;
  lines_.erase(lines_.begin() + (n - 1));
}

void LineStore::clear() {
  blocks_.clear();
  lines_.clear();
  kept_ = 0;
}

}  // namespace vz
