/*
 * Forks the program into a session of its own with its standard streams redirected, then gathers
 * what it writes and how it ended. The child leaves only through execv or _exit. The parent reads
 * until the captured pipes end or poll sees nothing for five seconds, and waits for the child
 * after that.
 */
#include "run_without_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vz::testing {

Outcome run_without_terminal(const std::vector<std::string>& args, const std::string& folder, int out_fd, int in_fd) {
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if ((out_fd < 0 && ::pipe(out_pipe) != 0) || ::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal either
    ::dup2(in_fd < 0 ? ::open("/dev/null", O_RDONLY) : in_fd, 0);
    ::dup2(out_fd < 0 ? out_pipe[1] : out_fd, 1);
    ::dup2(err_pipe[1], 2);
    if (out_fd < 0) ::close(out_pipe[0]);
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
  // While the parent held a write end itself, read would never report the end of the pipe.
  if (out_fd < 0) ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  Outcome r;
  // With out_fd given, out_pipe[0] is still -1, an entry poll skips.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_pipes = out_fd < 0 ? 2 : 1;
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
  // A child ended by SIGTERM (15) gives 128 + 15 = 143.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace vz::testing
