#include "platform/terminal/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace vz::term {

namespace {

// Signals that end the process; the terminal is restored before each takes its default course.
constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Faults: restored as far as a crashing process can; a handler someone else installed (a
// sanitizer's) is left in place.
constexpr std::array kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kOtherSignals{SIGWINCH, SIGTSTP, SIGCONT};

// Everything the signal handlers touch: plain data, written before the handlers are installed.
struct SessionState {
  int input_fd = -1;
  bool own_input_fd = false;
  int output_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  termios original{};
  termios raw{};
  char emergency[512] = {};
  volatile sig_atomic_t emergency_length = 0;
  // The modes set with set_mode: the bytes that set them all, and those that undo them all (the
  // last one set undone first).
  char modes_set[256] = {};
  volatile sig_atomic_t modes_set_length = 0;
  char modes_undo[256] = {};
  volatile sig_atomic_t modes_undo_length = 0;
  volatile sig_atomic_t redraw = 0;
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
};

SessionState g_state;
bool g_open = false;
bool g_input_closed = false;

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void emergency_restore() {
  const auto length = static_cast<std::size_t>(g_state.emergency_length);
  if (length > 0) write_all(g_state.output_fd, g_state.emergency, length);
  const auto undo_length = static_cast<std::size_t>(g_state.modes_undo_length);
  if (undo_length > 0) write_all(g_state.output_fd, g_state.modes_undo, undo_length);
  ::tcsetattr(g_state.input_fd, TCSANOW, &g_state.original);
}

void wake_main_loop() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_state.wake_write, &byte, 1);
}

void on_ending_signal(int sig) {
  emergency_restore();
  // SA_RESETHAND has put back the default action; the signal is blocked until this handler
  // returns, then it ends the process as it would have without the display.
  ::raise(sig);
}

void on_resize(int) {
  const int saved = errno;
  g_state.redraw = 1;
  wake_main_loop();
  errno = saved;
}

void on_continue(int) {
  const int saved = errno;
  ::tcsetattr(g_state.input_fd, TCSANOW, &g_state.raw);
  g_state.redraw = 1;
  wake_main_loop();
  errno = saved;
}

void on_suspend(int) {
  const int saved = errno;
  emergency_restore();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  ::tcsetattr(g_state.input_fd, TCSANOW, &g_state.raw);
  const auto set_length = static_cast<std::size_t>(g_state.modes_set_length);
  if (set_length > 0) write_all(g_state.output_fd, g_state.modes_set, set_length);
  g_state.redraw = 1;
  wake_main_loop();
  errno = saved;
}

void install(int sig, void (*handler)(int), int flags, bool only_over_default) {
  struct sigaction previous {};
  ::sigaction(sig, nullptr, &previous);
  const bool was_default = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL;
  const bool was_ignored = (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN;
  // A signal the caller chose to ignore (nohup's SIGHUP) stays ignored.
  if (was_ignored || (only_over_default && !was_default)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int s : kOtherSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
  g_state.previous[sig] = previous;
  g_state.installed[sig] = true;
}

void uninstall_all() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!g_state.installed[sig]) continue;
    ::sigaction(sig, &g_state.previous[sig], nullptr);
    g_state.installed[sig] = false;
  }
}

termios raw_mode(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

std::optional<TerminalSession> TerminalSession::open(int output_fd) {
  if (g_open) return std::nullopt;
  g_state = SessionState{};
  g_input_closed = false;
  g_state.output_fd = output_fd;
  // Keys come from the controlling terminal even when standard input is redirected.
  // Our own open file description of the terminal, so non-blocking reads do not touch the shell's.
  g_state.input_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  g_state.own_input_fd = g_state.input_fd >= 0;
  if (g_state.input_fd < 0) g_state.input_fd = output_fd;
  if (::tcgetattr(g_state.input_fd, &g_state.original) != 0) {
    if (g_state.own_input_fd) ::close(g_state.input_fd);
    return std::nullopt;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (g_state.own_input_fd) ::close(g_state.input_fd);
    return std::nullopt;
  }
  g_state.wake_read = wake[0];
  g_state.wake_write = wake[1];
  g_state.raw = raw_mode(g_state.original);

  for (int sig : kEndingSignals) install(sig, on_ending_signal, SA_RESETHAND, false);
  for (int sig : kFaultSignals) install(sig, on_ending_signal, SA_RESETHAND, true);
  install(SIGWINCH, on_resize, SA_RESTART, false);
  install(SIGCONT, on_continue, SA_RESTART, false);
  install(SIGTSTP, on_suspend, SA_RESTART, false);
  ::tcsetattr(g_state.input_fd, TCSANOW, &g_state.raw);

  g_open = true;
  TerminalSession session;
  session.open_ = true;
  return session;
}

TerminalSession::TerminalSession(TerminalSession&& other) noexcept : open_(other.open_) {
  other.open_ = false;
}

TerminalSession::~TerminalSession() {
  if (open_) close({});
}

void TerminalSession::write(std::string_view bytes) {
  if (open_) write_all(g_state.output_fd, bytes.data(), bytes.size());
}

void TerminalSession::close(std::string_view closing_bytes) {
  if (!open_) return;
  g_state.emergency_length = 0;
  write_all(g_state.output_fd, g_state.modes_undo, static_cast<std::size_t>(g_state.modes_undo_length));
  g_state.modes_undo_length = 0;
  g_state.modes_set_length = 0;
  write_all(g_state.output_fd, closing_bytes.data(), closing_bytes.size());
  ::tcsetattr(g_state.input_fd, TCSADRAIN, &g_state.original);
  uninstall_all();
  ::close(g_state.wake_read);
  ::close(g_state.wake_write);
  if (g_state.own_input_fd) ::close(g_state.input_fd);
  open_ = false;
  g_open = false;
}

TerminalSize TerminalSession::size() const {
  winsize ws{};
  if (::ioctl(g_state.output_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    if (::ioctl(g_state.input_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return {};
  }
  return TerminalSize{ws.ws_row, ws.ws_col};
}

void TerminalSession::set_emergency_bytes(std::string_view bytes) {
  g_state.emergency_length = 0;
  const std::size_t n = std::min(bytes.size(), sizeof g_state.emergency);
  std::memcpy(g_state.emergency, bytes.data(), n);
  g_state.emergency_length = static_cast<sig_atomic_t>(n);
}

bool TerminalSession::set_mode(std::string_view set, std::string_view undo) {
  const auto set_length = static_cast<std::size_t>(g_state.modes_set_length);
  const auto undo_length = static_cast<std::size_t>(g_state.modes_undo_length);
  if (!open_ || set_length + set.size() > sizeof g_state.modes_set ||
      undo_length + undo.size() > sizeof g_state.modes_undo)
    return false;
  write_all(g_state.output_fd, set.data(), set.size());
  // The handlers read the bytes up to the stored length: the bytes are in place before the
  // length that takes them in is stored.
  std::memcpy(g_state.modes_set + set_length, set.data(), set.size());
  char undo_all[sizeof g_state.modes_undo];
  std::memcpy(undo_all, undo.data(), undo.size());
  std::memcpy(undo_all + undo.size(), g_state.modes_undo, undo_length);
  g_state.modes_undo_length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(g_state.modes_undo, undo_all, undo_length + undo.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_state.modes_set_length = static_cast<sig_atomic_t>(set_length + set.size());
  g_state.modes_undo_length = static_cast<sig_atomic_t>(undo_length + undo.size());
  return true;
}

bool TerminalSession::take_redraw() {
  if (g_state.redraw == 0) return false;
  g_state.redraw = 0;
  return true;
}

std::string TerminalSession::read_input() {
  std::string bytes;
  char buffer[256];
  for (;;) {
    if (!g_state.own_input_fd) {
      pollfd p{g_state.input_fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
    }
    const ssize_t n = ::read(g_state.input_fd, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) g_input_closed = true;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return bytes;
}

Wakeup TerminalSession::wait(int timeout_ms) {
  pollfd p[2] = {{g_state.input_fd, POLLIN, 0}, {g_state.wake_read, POLLIN, 0}};
  const int n = ::poll(p, 2, timeout_ms);
  if (n < 0) return Wakeup::signal;
  if (n == 0) return Wakeup::time_out;
  if (p[1].revents & POLLIN) {
    char drain[64];
    while (::read(g_state.wake_read, drain, sizeof drain) > 0) {
    }
    return Wakeup::signal;
  }
  if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) g_input_closed = true;
  return Wakeup::input;
}

bool TerminalSession::input_closed() const {
  return g_input_closed;
}

}  // namespace vz::term
