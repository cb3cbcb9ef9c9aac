// The exit guard in child processes: the test reads what the child wrote to a pipe and how it
// ended.
#include "platform/posix/exit_guard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/sanitizer.hpp"
#include "support/temp_folder.hpp"

namespace vz {
namespace {

struct Ending {
  int signal = 0;  // the signal that ended the child, 0 for an exit
  int exit_code = -1;
  std::string output;  // what it wrote to its pipe
};

int g_out = -1;  // the child's end of the pipe

void write_out(const char* text) {
  [[maybe_unused]] const ssize_t n = ::write(g_out, text, std::char_traits<char>::length(text));
}

void hook_one() {
  write_out("<hook one>");
}
void hook_two() {
  write_out("<hook two>");
}

Ending in_child(const std::function<void()>& body) {
  int fds[2];
  Ending ending;
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return ending;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_out = fds[1];
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    body();
    ::_exit(0);
  }
  ::close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    ending.output.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
  return ending;
}

// What an ending signal does, in order: the hooks (each once, however often it was added), the
// restore text, and then the end by that very signal.
TEST(ExitGuard, AnEndingSignalRunsTheHooksWritesTheRestoreTextAndEndsByThatSignal) {
  std::vector<int> signals{SIGTERM, SIGUSR1, SIGRTMIN + 2};
  if (!testing::kSanitized) signals.push_back(SIGSEGV);
  for (const int sig : signals) {
    const Ending e = in_child([sig] {
      ExitGuard guard;
      add_ending_hook(hook_one);
      add_ending_hook(hook_two);
      add_ending_hook(hook_one);
      guard.set_restore_text(g_out, "<first text>");
      guard.set_restore_text(g_out, "<restored>");
      ::raise(sig);
      ::_exit(4);
    });
    EXPECT_EQ(e.signal, sig);
    EXPECT_EQ(e.output, "<hook one><hook two><restored>") << "signal " << sig;
  }
}

TEST(ExitGuard, AWriterThatMeetsAClosedPipeEndsByItsSignalAfterTheHooks) {
  const Ending e = in_child([] {
    ExitGuard guard;
    add_ending_hook(hook_one);
    int fds[2];
    if (::pipe(fds) != 0) ::_exit(3);
    ::close(fds[0]);
    if (::write(fds[1], "x", 1) != -1 || errno != EPIPE) ::_exit(5);  // SIGPIPE is ignored
    ExitGuard::end_by_signal(SIGPIPE);
  });
  EXPECT_EQ(e.signal, SIGPIPE);
  EXPECT_EQ(e.output, "<hook one>");
}

// Past the file-size limit a write fails (EFBIG) and the program goes on to its failure path.
TEST(ExitGuard, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  testing::TempFolder folder;
  for (const bool guarded : {true, false}) {
    const std::string path = folder / (guarded ? "guarded" : "unguarded");
    const Ending e = in_child([&path, guarded] {
      std::optional<ExitGuard> guard;
      if (guarded) guard.emplace();
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
      const std::string block(3000, 'x');
      if (::write(fd, block.data(), block.size()) != 3000) ::_exit(3);
      if (::write(fd, block.data(), block.size()) != 1096) ::_exit(4);  // what fits
      if (::write(fd, block.data(), block.size()) != -1 || errno != EFBIG) ::_exit(5);
      ::_exit(0);
    });
    if (guarded) {
      EXPECT_EQ(e.exit_code, 0);
    } else {
      EXPECT_EQ(e.signal, SIGXFSZ) << "without the guard the limit ends the program";
    }
  }
}

// nohup's ignored SIGHUP stays ignored; when the guard goes, every handler it found is back.
TEST(ExitGuard, LeavesIgnoredSignalsIgnoredAndPutsBackWhatItFound) {
  const Ending e = in_child([] {
    ::signal(SIGHUP, SIG_IGN);
    {
      ExitGuard guard;
      ExitGuard second;
      if (!guard.active() || second.active()) ::_exit(3);
      struct sigaction now {};
      ::sigaction(SIGHUP, nullptr, &now);
      if (now.sa_handler != SIG_IGN) ::_exit(4);
      ::sigaction(SIGTERM, nullptr, &now);
      if (now.sa_handler == SIG_DFL) ::_exit(5);
    }
    struct sigaction after {};
    for (const int sig : {SIGTERM, SIGALRM, SIGPIPE, SIGXFSZ, SIGRTMAX}) {
      ::sigaction(sig, nullptr, &after);
      if (after.sa_handler != SIG_DFL) ::_exit(6);
    }
    ::sigaction(SIGHUP, nullptr, &after);
    if (after.sa_handler != SIG_IGN) ::_exit(7);
    ::raise(SIGTERM);
    ::_exit(8);
  });
  EXPECT_EQ(e.signal, SIGTERM) << "exit code " << e.exit_code;
  EXPECT_EQ(e.output, "") << "no guard, nothing written";
}

// A restore text longer than any fixed room, and more hooks than the old room of eight: each
// arrives whole, in order, until the room of 32 is full (other parts of the program that ran in
// this process hold some of it); the next is refused aloud.
template <int N>
void numbered_hook() {
  char text[8];
  std::snprintf(text, sizeof text, "<%d>", N);
  write_out(text);
}

template <int... N>
void add_numbered_hooks(std::integer_sequence<int, N...>, std::vector<bool>& added) {
  (added.push_back(add_ending_hook(numbered_hook<N>)), ...);
}

TEST(ExitGuard, KeepsEveryHookAndTheWholeRestoreText) {
  const std::string text = "<start>" + std::string(20000, 'r') + "<end>";
  const Ending e = in_child([&text] {
    ExitGuard guard;
    std::vector<bool> added;
    add_numbered_hooks(std::make_integer_sequence<int, 33>(), added);
    const auto kept = static_cast<int>(std::find(added.begin(), added.end(), false) - added.begin());
    if (kept < 24 || kept == 33 || std::find(added.begin() + kept, added.end(), true) != added.end()) ::_exit(3);
    char count[24];
    std::snprintf(count, sizeof count, "<%d kept>", kept);
    write_out(count);
    guard.set_restore_text(g_out, "<short>");
    guard.set_restore_text(g_out, text);
    ::raise(SIGTERM);
    ::_exit(4);
  });
  EXPECT_EQ(e.signal, SIGTERM) << "exit code " << e.exit_code;
  const int kept = std::atoi(e.output.c_str() + 1);
  std::string expected = "<" + std::to_string(kept) + " kept>";
  for (int i = 0; i < kept; ++i) expected += "<" + std::to_string(i) + ">";
  EXPECT_EQ(e.output, expected + text);
}

// A terminal whose output is full for a moment (its reader busy for some 20 ms) still gets the
// whole restore text.
TEST(ExitGuard, TheRestoreTextWaitsForATerminalThatIsFullForAMoment) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  const std::string text = "<restore " + std::string(3000, 'r') + ">";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    // Filled until it takes nothing more, even after a pause (the terminal moves what it holds
    // on to its reader's side meanwhile), then blocking again as a terminal is.
    const int flags = ::fcntl(slave, F_GETFL);
    ::fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    const std::string block(1024, 'f');
    for (bool took = true; took;) {
      took = false;
      while (::write(slave, block.data(), block.size()) > 0) took = true;
      ::usleep(2000);
    }
    ::fcntl(slave, F_SETFL, flags);
    ExitGuard guard;
    guard.set_restore_text(slave, text);
    ::raise(SIGTERM);
    ::_exit(4);
  }
  ::close(slave);
  ::usleep(20000);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  ASSERT_GE(output.size(), text.size());
  EXPECT_EQ(output.substr(output.size() - text.size()), text);
}

int g_own_fault = 0;
void own_fault_handler(int sig) {
  g_own_fault = sig;
  write_out("<own handler>");
  ::_exit(9);
}

// A fault handler installed before the guard (a sanitizer's) stays the one that runs.
TEST(ExitGuard, KeepsAFaultHandlerInstalledBeforeIt) {
  const Ending e = in_child([] {
    struct sigaction own {};
    own.sa_handler = own_fault_handler;
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGSEGV, &own, nullptr);
    ExitGuard guard;
    ::raise(SIGSEGV);
    ::_exit(4);
  });
  EXPECT_EQ(e.exit_code, 9);
  EXPECT_EQ(e.output, "<own handler>");
}

// Suspended with Ctrl+Z, the program leaves the terminal's descriptor, which it shares with the
// shell, blocking: the shell's commands would otherwise fail with EAGAIN.
TEST(ExitGuard, ASuspensionLeavesTheSharedDescriptorBlocking) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ExitGuard guard;
    termios original{};
    ::tcgetattr(slave, &original);
    if (!guard.guard_terminal(slave, original, original)) ::_exit(3);
    guard.set_restore_text(slave, "<restored>");
    ::raise(SIGTSTP);
    // Where the stop is not taken (an orphaned process group), the descriptor is looked at here.
    ::_exit((::fcntl(slave, F_GETFL) & O_NONBLOCK) != 0 ? 5 : 0);
  }
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(pid, &status, WUNTRACED | WNOHANG) == 0; ++i) ::usleep(2000);
  if (WIFSTOPPED(status)) {
    EXPECT_EQ(::fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << "non-blocking while suspended";
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
  }
  ::close(slave);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace vz
