/*
 * Runs the same searches, reads and file creations on MemoryFiles and on PosixFiles over a
 * temporary folder, and expects equal answers. The disk serves as the reference, so most
 * expectations are not written out. Both sides must be given the same tree first, and every later
 * change has to reach both for the comparison to hold.
 */
#include "platform/headless/memory_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/posix_files.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

// Reads three bytes at a time, so that even "hello" takes more than one read and the reader has to
// keep its position. A count of 0 ends the loop, and "(none)" tells a file that does not open from
// an empty one.
std::string read_all(Files& files, std::string_view name) {
  auto opened = files.open_read(name);
  if (!opened) return "(none)";
  std::string out;
  std::vector<std::uint8_t> buffer(3);
  while (const std::size_t n = opened.reader->read(buffer).count)
    out.append(buffer.begin(), buffer.begin() + static_cast<long>(n));
  return out;
}

// The in-memory files answer as the real ones do on the same tree (one candidate per search, so
// that the directory order of the disk does not matter).
TEST(MemoryFiles, AnswersAsTheFileSystemDoes) {
  testing::TempFolder dir;
  PosixFiles disk(dir.path());
  MemoryFiles memory;
  const std::pair<const char*, const char*> tree[] = {
      {"readme.txt", "hello"},     {"Notes", "n"},           {".hidden.cfg", "h"},
      {"docs/Guide.doc", "guide"}, {"docs/deep/x.txt", "x"},
  };
  for (const auto& [name, bytes] : tree) {
    dir.write(name, bytes);
    memory.add(name, bytes);
  }
  dir.make_folder("empty");
  memory.add_folder("empty");

  for (const char* pattern :
       {"README.TXT", "readme.*", "*.TXT", "R?ADME.TXT", "NOTES", "NOTES.", "*.CFG", "*.DOC", "DOCS\\*.*",
        "docs/guide.doc", "D:DOCS\\", "DOCS\\DEEP\\*.TXT", "DOCS", "EMPTY\\", "MISSING\\*.*", "GUIDE.DOC", ""}) {
    EXPECT_EQ(memory.find_first(pattern), disk.find_first(pattern)) << pattern;
  }
  for (const char* name : {"README.TXT", "docs\\GUIDE.DOC", "DOCS", "*.TXT", "NOTES.", "MISSING"})
    EXPECT_EQ(read_all(memory, name), read_all(disk, name)) << name;
  for (const char* name :
       {"README.TXT", "readme.TXT", "NEW.TXT", "EMPTY\\NEW.TXT", "NOWHERE\\NEW.TXT", "DOCS", "A*.TXT", "EMPTY\\"}) {
    // Each name is tried on both sides before the next, because a file created here is there for
    // the names that follow.
    const bool on_disk = disk.create_new(name) != nullptr;
    EXPECT_EQ(memory.create_new(name) != nullptr, on_disk) << name;
  }
  auto writer = memory.create_new("SAVED.TXT");
  ASSERT_TRUE(writer);
  const std::uint8_t bytes[] = {'o', 'k'};
  EXPECT_TRUE(writer->write(bytes));
  EXPECT_TRUE(writer->close());
  ASSERT_NE(memory.contents("saved.txt"), nullptr);
  EXPECT_EQ(*memory.contents("saved.txt"), "ok");
}

// The directory order is the order of adding, folders included.
TEST(MemoryFiles, DirectoryOrderIsTheOrderOfAdding) {
  MemoryFiles memory;
  memory.add("sub/z.txt", "");
  memory.add("b.txt", "");
  memory.add("a.txt", "");
  // The folder "sub" was added first but is not the answer, and B.TXT comes before A.TXT because
  // it was added earlier.
  EXPECT_EQ(memory.find_first("*.*"), "B.TXT");
  EXPECT_EQ(memory.find_first("?.TXT"), "B.TXT");
  EXPECT_EQ(memory.find_first("A*"), "A.TXT");
}

}  // namespace
}  // namespace vz
