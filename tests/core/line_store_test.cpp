#include "core/line_store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Lines of every length up to past a block's size, in order: each reads back as written, however
// the blocks fill, and every line past the last written reads as empty.
TEST(LineStoreTest, KeepsEveryLineAsWritten) {
  std::vector<std::string> written;
  LineStore store;
  for (int n = 1; n <= LineStore::kCapacity; ++n) {
    const std::size_t length = n == 500 ? 40'000 : static_cast<std::size_t>(n * 7 % 131);
    written.push_back(std::string(length, static_cast<char>('a' + n % 26)) + std::to_string(n));
    store.set(n, written.back());
  }
  ASSERT_EQ(store.held(), LineStore::kCapacity);
  for (int n = 1; n <= LineStore::kCapacity; ++n) ASSERT_EQ(store.T(n), written[n - 1]) << n;
  for (const int n : {-1, 0, LineStore::kCapacity + 1}) EXPECT_EQ(store.T(n), "") << n;
  store.set(LineStore::kCapacity + 1, "beyond");
  EXPECT_EQ(store.held(), LineStore::kCapacity);

  LineStore sparse;
  sparse.set(3, "third");
  EXPECT_EQ(sparse.held(), 3);
  EXPECT_EQ(sparse.T(1), "");
  EXPECT_EQ(sparse.T(3), "third");
  EXPECT_EQ(sparse.T(4), "");
}

// Writing over a line, also from a view of the store's own bytes, deleting and clearing.
TEST(LineStoreTest, RewritesDeletesAndClears) {
  LineStore store;
  store.set(1, "one");
  store.set(2, "two");
  store.set(3, "three");
  store.set(2, store.T(3));
  store.set(3, std::string(store.T(3).substr(1)) + std::string(2000, '!'));
  EXPECT_EQ(store.T(1), "one");
  EXPECT_EQ(store.T(2), "three");
  EXPECT_EQ(store.T(3), "hree" + std::string(2000, '!'));

  store.delete_line(1);
  EXPECT_EQ(store.held(), 2);
  EXPECT_EQ(store.T(1), "three");
  EXPECT_EQ(store.T(3), "");
  store.delete_line(5);
  EXPECT_EQ(store.held(), 2);

  LineStore moved = std::move(store);
  EXPECT_EQ(moved.T(1), "three");
  moved.clear();
  EXPECT_EQ(moved.held(), 0);
  EXPECT_EQ(moved.T(1), "");
}

}  // namespace
}  // namespace vz
