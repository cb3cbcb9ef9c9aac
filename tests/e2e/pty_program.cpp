/*
 * Runs a program on a new pseudo-terminal and plays the terminal at its other end. The constructor
 * starts the child; read_some then takes its output from the master side, keeps the raw bytes in
 * output_ and feeds them to the emulated screen_. Nothing reads in the background: the screen
 * changes with the program's output only while settle, wait_for or wait_exit runs, so a test must
 * wait before it looks.
 */
#include "pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vz::testing {

namespace {

std::chrono::steady_clock::time_point deadline_after(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int ms_until(std::chrono::steady_clock::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& args, const std::string& folder, int rows, int columns,
                       const std::map<std::string, std::string>& env, const std::string& program)
    : screen_(rows, columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The size is set before the fork, so the program finds it at its first query.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  ::tcgetattr(slave_, &initial_);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::map<std::string, std::string> environment{
      {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"VIDEZIZA_DOUBLE_WIDTH", "0"}};
  // A test's values replace the defaults.
  for (const auto& [k, v] : env) environment[k] = v;

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The new session makes the slave the child's controlling terminal, so that size changes and
  // hang-ups reach it as signals.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    const rlimit no_core{0, 0};  // the tests end the program with SIGQUIT and SIGABRT too
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    ::close(master_);
    // If the slave is itself descriptor 0, 1 or 2, closing it would take away a standard stream.
    if (slave_ > 2) ::close(slave_);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    // The variables by which the viewer knows a terminal: the tests' terminal is the one named.
    for (const char* name : {"NO_COLOR", "TMUX", "STY", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION",
                             "TERM_PROGRAM", "KITTY_WINDOW_ID", "WT_SESSION", "MLTERM"})
      ::unsetenv(name);
    // Set after the removals above, so a test can still pass in one of those variables.
    for (const auto& [k, v] : environment) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // A child already reaped is left alone, since its process number may belong to another process
  // by now.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
  ::close(slave_);
}

bool PtyProgram::read_some(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  // The terminal answers queries as a real one does.
  if (const std::string answers = screen_.take_answers(); !answers.empty() && answering_) send(answers);
  return true;
}

void PtyProgram::send(std::string_view bytes) {
  [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

// Reads until no output has come for quiet_ms, or for about ten seconds if it keeps coming, and
// returns only the bytes read in this call.
std::string PtyProgram::settle(int quiet_ms) {
  const std::size_t start = output_.size();
  const auto limit = deadline_after(10000);
  while (read_some(quiet_ms) && ms_until(limit) > 0) {
  }
  return output_.substr(start);
}

bool PtyProgram::wait_for(const std::function<bool(const VtScreen&)>& condition, int timeout_ms) {
  const auto limit = deadline_after(timeout_ms);
  while (!condition(screen_)) {
    if (ms_until(limit) == 0) return false;
    read_some(std::min(ms_until(limit), 50));
  }
  // The condition can hold halfway through a redraw; this reads the rest.
  settle(50);
  return true;
}

int PtyProgram::wait_exit(int timeout_ms) {
  const auto limit = deadline_after(timeout_ms);
  while (!exited_) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (ms_until(limit) == 0) return -1;
    // Reading goes on during the wait, as a program blocked on a full terminal buffer would not
    // reach its end.
    read_some(20);
  }
  settle(50);
  return exit_code_;
}

void PtyProgram::resize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes size first, so the redraw set off by the ioctl meets a screen of the new
  // size.
  screen_.resize(rows, columns);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyProgram::hang_up() {
  ::close(master_);
  master_ = -1;
  ::close(slave_);
  slave_ = -1;
}

void PtyProgram::signal(int sig) {
  ::kill(pid_, sig);
}

// Both ends share one set of settings, so the parent's own slave descriptor shows what the program
// set, even after its end.
termios PtyProgram::current_termios() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace vz::testing
