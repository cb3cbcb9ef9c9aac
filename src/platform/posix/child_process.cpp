#include "platform/posix/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/exit_guard.hpp"
#include "platform/posix/fd.hpp"
#include "platform/posix/wait_policy.hpp"

namespace vz {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The process group of the command running now, for the ending hook (0: none).
volatile sig_atomic_t g_running_group = 0;

// The exit guard's ending hook: a command started for the viewer ends with it. Async-signal-safe.
void stop_running_group() {
  const pid_t group = g_running_group;
  if (group > 0) ::kill(-group, SIGKILL);
}

// The environment for the commands: this one, with messages in the C locale.
std::vector<std::string> child_environment(const Environment& environment) {
  std::vector<std::string> env;
  for (const std::string& entry : environment.entries()) {
    if (entry.starts_with("LC_ALL=") || entry.starts_with("LC_MESSAGES=") || entry.starts_with("LANGUAGE=")) continue;
    env.emplace_back(entry);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Waits for the child until the deadline or until the wait is given up, then stops its whole
// process group; returns its exit code or -1. Its end is seen at once through a process
// descriptor, else at the next slice of the wait.
int reap(pid_t pid, Clock::time_point deadline, const std::function<bool()>& give_up) {
  const Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline || give_up()) break;
    pollfd pfd{ended.get(), POLLIN, 0};
    ::poll(&pfd, ended.valid() ? 1 : 0, wait_slice_ms(deadline));
  }
  // The leader is not reaped yet, so its group id cannot have been taken by another.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

}  // namespace

std::string find_on_path(std::string_view name, std::string_view search_path) {
  const std::string path = search_path.empty() ? std::string("/usr/bin:/bin") : std::string(search_path);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + std::string(name);
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::optional<ChildResult> run_child(std::string_view program, std::vector<std::string> args, int stdin_fd,
                                     bool capture, milliseconds timeout, const std::function<bool()>& give_up,
                                     const Environment& environment) {
  const std::string path = find_on_path(program, environment("PATH"));
  if (path.empty()) return std::nullopt;
  std::vector<std::string> env = child_environment(environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  Fd null_fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_fd.valid()) return std::nullopt;
  Fd pipe_read;
  Fd pipe_write;
  if (capture) {
    int pipe_fds[2] = {-1, -1};
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    pipe_read = Fd(pipe_fds[0]);
    pipe_write = Fd(pipe_fds[1]);
  }
  const int in_fd = stdin_fd >= 0 ? stdin_fd : null_fd.get();
  const int out_fd = capture ? pipe_write.get() : null_fd.get();
  const int err_fd = null_fd.get();

  add_ending_hook(stop_running_group);
  const Clock::time_point deadline = Clock::now() + timeout;
  pid_t pid = -1;
  {
    // No ending signal between the fork and noting the group: the command would outlive the viewer.
    const SignalsHeld held(ending_signals());
    pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::setpgid(0, 0);
      ExitGuard::reset_in_child();
      if (::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(127);
      ::execve(path.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    if (pid > 0) {
      // Set on both sides, so that the group exists whichever of the two runs first.
      ::setpgid(pid, pid);
      g_running_group = pid;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  }
  null_fd.reset();
  pipe_write.reset();
  if (pid < 0) return std::nullopt;

  ChildResult result;
  if (capture) {
    constexpr std::size_t kMaxOutput = 64 * 1024;
    char buffer[4096];
    while (Clock::now() < deadline && !give_up()) {
      pollfd pfd{pipe_read.get(), POLLIN, 0};
      const int ready = ::poll(&pfd, 1, wait_slice_ms(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      if (ready == 0) continue;
      const ssize_t n = ::read(pipe_read.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (result.output.size() < kMaxOutput) result.output.append(buffer, static_cast<std::size_t>(n));
    }
    pipe_read.reset();
  }
  result.exit_code = reap(pid, deadline, give_up);
  g_running_group = 0;
  return result;
}

}  // namespace vz
