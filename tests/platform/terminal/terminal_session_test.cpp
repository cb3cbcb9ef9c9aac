// The terminal session's ways out, each in a child process whose controlling terminal is a
// pseudo-terminal: the test reads what the child wrote and how it ended.
#include "platform/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/posix_files.hpp"
#include "platform/posix/steady_stopwatch.hpp"
#include "support/sanitizer.hpp"
#include "support/temp_folder.hpp"

namespace vz::term {
namespace {

struct Ending {
  bool ended = false;  // false: still running at the time limit (then killed)
  int signal = 0;      // the signal that ended it, 0 for a normal exit
  int status = -1;     // its exit status after a normal exit
  std::string output;  // what it wrote to the terminal
  bool terminal_given_back = false;
};

// What the terminal sends back when the child has written something: given what came in the last
// read, the bytes to send (none: nothing).
using Responder = std::function<std::string(std::string_view written)>;

// Runs body in a child that has a fresh pseudo-terminal as its controlling terminal and standard
// output; waits at most limit_ms for it to end.
Ending run_in_terminal(const std::function<void()>& body, int limit_ms = 5000, const Responder& respond = {}) {
  int master = -1;
  int slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Ending ending;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty failed";
    return ending;
  }
  termios before{};
  ::tcgetattr(slave, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::dup2(slave, STDOUT_FILENO);
    ::close(master);
    body();
    ::_exit(0);
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  int status = 0;
  while (std::chrono::steady_clock::now() < limit) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        ending.output.append(buffer, static_cast<std::size_t>(n));
        const std::string reply = respond ? respond(std::string_view(buffer, static_cast<std::size_t>(n))) : "";
        if (!reply.empty() && ::write(master, reply.data(), reply.size()) < 0) ADD_FAILURE() << "cannot answer";
      }
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ending.ended = true;
      break;
    }
  }
  if (!ending.ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  } else {
    ending.status = WEXITSTATUS(status);
  }
  termios after{};
  ::tcgetattr(slave, &after);
  ending.terminal_given_back =
      after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag;
  ::close(master);
  ::close(slave);
  return ending;
}

// Recurses until the stack is gone (the limit is never reached: it only hides that from the
// compiler).
volatile int g_depth_limit = 1 << 30;
[[gnu::noinline]] int overflow(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= g_depth_limit) return frame[0];
  const int below = overflow(depth + 1);
  asm volatile("" ::: "memory");
  return below + frame[0];
}

TEST(TerminalSession, AStackOverflowStillGivesTheTerminalBack) {
  if (testing::kSanitized) GTEST_SKIP() << "the address sanitizer handles stack overflows itself";
  const Ending e = run_in_terminal([] {
    ExitGuard guard;
    auto session = TerminalSession::open(STDOUT_FILENO, guard);
    if (!session) ::_exit(3);
    session->set_emergency_bytes("<restored>");
    overflow(0);
  });
  ASSERT_TRUE(e.ended);
  EXPECT_EQ(e.signal, SIGSEGV);
  EXPECT_NE(e.output.find("<restored>"), std::string::npos);
  EXPECT_TRUE(e.terminal_given_back);
}

TEST(TerminalSession, TheEmergencyWriteGivesUpOnATerminalThatTakesNoBytes) {
  const Ending e = run_in_terminal([] {
    int out[2];
    if (::pipe(out) != 0) ::_exit(3);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(out[1], block.data(), block.size()) > 0) {
    }
    // The pipe is full and nobody reads it: every write now fails with EAGAIN.
    ExitGuard guard;
    auto session = TerminalSession::open(out[1], guard);
    if (!session) ::_exit(3);
    session->set_emergency_bytes(std::string(900, 'y'));
    ::raise(SIGTERM);
    ::_exit(4);
  });
  ASSERT_TRUE(e.ended) << "the ending program hung in its emergency write";
  EXPECT_EQ(e.signal, SIGTERM);
  EXPECT_TRUE(e.terminal_given_back);
}

TEST(TerminalSession, AnInterruptDuringASaveLeavesNoFile) {
  for (const bool finished : {false, true}) {
    testing::TempFolder folder;
    const Ending e = run_in_terminal([&folder, finished] {
      ExitGuard guard;
      auto session = TerminalSession::open(STDOUT_FILENO, guard);
      if (!session) ::_exit(3);
      PosixFiles files(folder.path());
      auto file = files.create_new("HALF.TXT");
      if (!file) ::_exit(5);
      const std::string line = "half a line";
      file->write(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
      if (finished) file->close();
      ::raise(SIGINT);
      ::_exit(4);
    });
    ASSERT_TRUE(e.ended);
    EXPECT_EQ(e.signal, SIGINT);
    EXPECT_EQ(folder.exists("HALF.TXT"), finished) << (finished ? "a finished save is kept" : "no cut-short file");
  }
}

// At the end, answers still on their way are awaited only from a terminal that has begun to
// answer: one silent for the whole of the start's wait is not read again, so a fence it sends at
// the end stays unread.
TEST(TerminalSession, TheLastAnswersAreAwaitedOnlyFromATerminalThatHasBegunToAnswer) {
  struct Case {
    const char* name;
    const char* at_start;  // sent when the questions come
    const char* at_end;    // sent when the program ends
    int fences;            // the fences it took in the end
  };
  for (const Case& c : {
           Case{"silent", "", "\x1b[?62c", 0},
           Case{"answering late", "\x1b[?1036;1$y", "\x1b[?62c", 1},
           Case{"an answer cut off", "\x1b[?10", "36;1$y\x1b[?62c", 1},
       }) {
    const Ending e = run_in_terminal(
        [] {
          ExitGuard guard;
          auto session = TerminalSession::open(STDOUT_FILENO, guard);
          if (!session) ::_exit(3);
          Questions questions;
          questions.meta_mode = true;
          session->ask_terminal(questions);
          ::usleep((TerminalSession::kAnswerWaitMs + 50) * 1000);  // the time the start allows passes
          session->take_input(steady_now_us());
          session->write("<end>");
          session->take_last_answers();
          const int fences = session->answers().fences_answered();
          session->close({});
          ::_exit(fences);
        },
        5000,
        [&c](std::string_view written) -> std::string {
          if (written.find("\x1b[c") != std::string_view::npos) return c.at_start;
          if (written.find("<end>") != std::string_view::npos) return c.at_end;
          return {};
        });
    ASSERT_TRUE(e.ended) << c.name;
    EXPECT_EQ(e.status, c.fences) << c.name;
  }
}

}  // namespace
}  // namespace vz::term
