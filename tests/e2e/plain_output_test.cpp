// The real program with standard output going to a pipe: plain UTF-8 lines, no terminal codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pty_program.hpp"

namespace vz::testing {
namespace {

struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

Result run_piped(const std::vector<std::string>& args, const std::string& folder) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal either
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<std::string> text{VIDEZIZA_BINARY};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Result r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_pipes = 2;
  while (open_pipes > 0 && ::poll(fds, 2, 5000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      } else {
        (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TEST(PlainOutputOfTheProgram, DocumentAsUtf8LinesWithoutTerminalCodes) {
  TempFolder folder;
  folder.write("DOC.TXT",
               "TITEL=t\r\n[14,1 gr\x81\xe1"
               "e\r\n\xc4\xc4 \x1b[2J\x07\r\n");
  const Result r = run_piped({"DOC.TXT"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "gr\u00fc\u00dfe\n\u2500\u2500 \u2190[2J\u2022\n");
  EXPECT_EQ(r.err, "");
}

TEST(PlainOutputOfTheProgram, StartupMessageOnTheErrorStreamWithCode7) {
  TempFolder folder;
  const Result r = run_piped({"NOSUCH.TXT", "/Q"}, folder.path());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "NOSUCH.TXT\nError: File MERU.HLP was not found. Please ensure that all files were\n"
            "       extracted or specify a different file on the command line.\n");
}

TEST(PlainOutputOfTheProgram, UsageTextOnStandardOutputWithCode0) {
  TempFolder folder;
  const Result r = run_piped({"/?"}, folder.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("\n Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace vz::testing
