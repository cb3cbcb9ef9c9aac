// Files written whole: what a folder holds after a write that succeeds, that fails, that is
// dropped, or that an ending signal cuts short.
#include "platform/posix/whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/exit_guard.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// How a forked child ended: the signal, or 128 + nothing for an exit with its code.
int in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A name that is taken when the file is complete (also one taken after the writing began) is kept;
// the finished file can take another name, and is removed when it takes none.
TEST(WholeFile, KeepsANameTakenMeanwhile) {
  testing::TempFolder folder;
  {
    auto file = WholeFile::create(folder.path());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write(bytes_of("picture")));
    folder.write("A.PNG", "appeared meanwhile");
    EXPECT_EQ(file->place("A.PNG", Placing::keep_existing), Placed::name_taken);
    EXPECT_EQ(file->place("B.PNG", Placing::keep_existing), Placed::done);
  }
  {
    auto dropped = WholeFile::create(folder.path());
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->write(bytes_of("never placed")));
  }
  EXPECT_EQ(folder.read("A.PNG"), "appeared meanwhile");
  EXPECT_EQ(folder.read("B.PNG"), "picture");
  EXPECT_EQ(sorted(folder.listing()), (std::vector<std::string>{"A.PNG", "B.PNG"}));
  EXPECT_FALSE(write_whole_file(folder / "A.PNG", bytes_of("again"), Placing::keep_existing));
  EXPECT_EQ(folder.read("A.PNG"), "appeared meanwhile");
  EXPECT_EQ(folder.listing().size(), 2u);
}

// Past the file-size limit, and when an ending signal comes in the middle, nothing is left: not
// the target, not the file on its way.
TEST(WholeFile, AWriteCutShortLeavesNothing) {
  testing::TempFolder folder;
  folder.write("OLD.PNG", "the old picture");
  const int limited = in_child([&folder] {
    ExitGuard guard;
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return write_whole_file(folder / "OLD.PNG", bytes_of(std::string(10000, 'x')), Placing::replace) ? 3 : 0;
  });
  EXPECT_EQ(limited, 0);
  const int ended = in_child([&folder] {
    ExitGuard guard;
    auto file = WholeFile::create(folder.path());
    if (!file || !file->write(bytes_of("half a picture"))) return 3;
    ::raise(SIGTERM);
    return 4;
  });
  EXPECT_EQ(ended, 128 + SIGTERM);
  EXPECT_EQ(folder.read("OLD.PNG"), "the old picture");
  EXPECT_EQ(folder.listing(), (std::vector<std::string>{"OLD.PNG"}));
}

}  // namespace
}  // namespace vz
