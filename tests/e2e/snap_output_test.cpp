// The snapshot command's picture file: past the file-size limit it says so and leaves nothing, not
// the picture and not a part of it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/temp_folder.hpp"

namespace vz::testing {
namespace {

TEST(SnapOutput, PastTheFileSizeLimitLeavesNoFile) {
  TempFolder folder;
  folder.write("DOC.TXT", "TITEL=A picture\r\n\r\nsome text\r\n");
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    const rlimit limit{200, 200};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execl(VIDEZIZA_SNAP_BINARY, VIDEZIZA_SNAP_BINARY, "-o", "OUT.PNG", "--", "DOC.TXT", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"DOC.TXT"});
}

}  // namespace
}  // namespace vz::testing
