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
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_files.hpp"
#include "platform/terminal/escapes.hpp"

namespace vz::term {

namespace {

// Signals that end the process; the terminal is restored before each takes its default course.
// Faults: restored as far as a crashing process can; a handler someone else installed (a
// sanitizer's) is left in place.
constexpr std::array kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kOtherSignals{SIGWINCH, SIGTSTP, SIGCONT};

// The bytes a signal handler writes to give the terminal back.
struct EmergencyText {
  char bytes[1024] = {};
  volatile sig_atomic_t length = 0;
};

// Everything the signal handlers touch: plain data, written before the handlers are installed.
// The emergency bytes are kept twice: a new text goes into the buffer not in use, and only then,
// after a signal fence, does `emergency_index` switch to it, so a handler always writes one whole
// text, never one half copied.
struct SessionState {
  int input_fd = -1;
  bool own_input_fd = false;
  int output_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  termios original{};
  termios raw{};
  EmergencyText emergency[2];
  volatile sig_atomic_t emergency_index = 0;
  volatile sig_atomic_t redraw = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t modes_undone = 0;  // a suspension wrote the undoing of the set modes
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
};

// What the session asked the terminal and learned from its answers (never read by a handler).
struct Answers {
  int style = -1;  // the DECSCUSR number of the terminal's own cursor style, -1 unknown
  bool style_changed = false;
  bool meta_set = false;
  int meta_before = -1;  // DECRPM state of 1036 before it was set, -1 unknown
  bool asked_attributes = false;
  bool attributes_seen = false;
};

SessionState g_state;
Answers g_answers;
std::string g_display_emergency;
// The modes set with set_mode: the bytes that set them all, and those that undo them all (the
// last one set undone first).
std::string g_modes_set;
std::string g_modes_undo;
bool g_open = false;
bool g_input_closed = false;
// Input given back with unread(), read before the terminal's.
std::string g_unread;

// A signal handler's own stack, so that even a stack overflow can give the terminal back.
constexpr std::size_t kAltStackBytes = 64 * 1024;
alignas(16) char g_alt_stack[kAltStackBytes];
bool g_own_alt_stack = false;

// How long close() waits at most for answers still on their way (they would otherwise reach the
// shell as typed text); a terminal answers within a few milliseconds or not at all.
constexpr int kAnswerWaitMs = 100;
// The emergency write gives up after this many waits of kEmergencyWaitMs on a terminal that
// takes no bytes: a process that is ending must not hang on its terminal.
constexpr int kEmergencyAttempts = 20;
constexpr int kEmergencyWaitMs = 10;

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

// Async-signal-safe: writes as much as the terminal takes within a bounded time, without blocking
// (the descriptor is made non-blocking for the time of the write).
void write_bounded(int fd, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool made_non_blocking =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  for (int attempts = 0; length > 0 && attempts < kEmergencyAttempts;) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    ++attempts;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kEmergencyWaitMs);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  if (made_non_blocking) ::fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: write(2), fcntl(2), poll(2), unlinkat(2) and tcsetattr(3) only.
void emergency_restore() {
  const sig_atomic_t index = g_state.emergency_index;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const EmergencyText& text = g_state.emergency[index];
  const auto length = static_cast<std::size_t>(text.length);
  if (length > 0) write_bounded(g_state.output_fd, text.bytes, length);
  ::tcsetattr(g_state.input_fd, TCSANOW, &g_state.original);
}

// What gives back the terminal's own modes, cursor style and Meta mode.
std::string restoring_bytes() {
  std::string out = g_modes_undo;
  if (g_answers.style_changed) esc::append_cursor_style(out, std::max(0, g_answers.style));
  // 1 set, 3 permanently set, 4 permanently reset, 0 unknown to the terminal: nothing to undo.
  if (g_answers.meta_set && (g_answers.meta_before == 2 || g_answers.meta_before < 0)) out += esc::kMetaSendsEscapeOff;
  return out;
}

// Makes the display's emergency bytes plus the session's own restoring bytes the text a handler
// writes.
void publish_emergency() {
  const std::string text = g_display_emergency + restoring_bytes();
  const sig_atomic_t next = 1 - g_state.emergency_index;
  EmergencyText& target = g_state.emergency[next];
  const std::size_t n = std::min(text.size(), sizeof target.bytes);
  target.length = 0;
  std::memcpy(target.bytes, text.data(), n);
  target.length = static_cast<sig_atomic_t>(n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_state.emergency_index = next;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void wake_main_loop() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_state.wake_write, &byte, 1);
}

void on_ending_signal(int sig) {
  remove_unfinished_file();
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
  g_state.resumed = 1;
  wake_main_loop();
  errno = saved;
}

void on_suspend(int) {
  const int saved = errno;
  emergency_restore();
  g_state.modes_undone = 1;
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
  g_state.redraw = 1;
  g_state.resumed = 1;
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
  action.sa_flags = flags | SA_ONSTACK;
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
  // ISIG stays on: Ctrl+C, Ctrl+\\ and Ctrl+Z interrupt, quit and suspend at any moment.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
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
  g_answers = Answers{};
  g_display_emergency.clear();
  g_modes_set.clear();
  g_modes_undo.clear();
  g_input_closed = false;
  g_unread.clear();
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

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t mine{};
    mine.ss_sp = g_alt_stack;
    mine.ss_size = sizeof g_alt_stack;
    g_own_alt_stack = ::sigaltstack(&mine, nullptr) == 0;
  }
  for (int sig : kEndingSignals) install(sig, on_ending_signal, static_cast<int>(SA_RESETHAND), false);
  for (int sig : kFaultSignals) install(sig, on_ending_signal, static_cast<int>(SA_RESETHAND), true);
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
  if (!open_) return;
  if (g_state.modes_undone != 0) {
    // The suspension undid the modes set (an outside SIGSTOP does not); they are set again.
    g_state.modes_undone = 0;
    write_all(g_state.output_fd, g_modes_set.data(), g_modes_set.size());
  }
  if (g_state.resumed != 0) {
    // The suspension gave the terminal back its Meta mode; take it again.
    g_state.resumed = 0;
    if (g_answers.meta_set) write_all(g_state.output_fd, esc::kMetaSendsEscape.data(), esc::kMetaSendsEscape.size());
  }
  write_all(g_state.output_fd, bytes.data(), bytes.size());
}

void TerminalSession::ask_terminal(bool cursor_shapes, bool meta_sends_escape) {
  if (!open_) return;
  std::string out;
  if (cursor_shapes) out += esc::kAskCursorStyle;
  // xterm sends Alt+letter as the letter with bit 8 set (a UTF-8 character) unless told otherwise.
  if (meta_sends_escape) {
    out += esc::kAskMetaSendsEscape;
    out += esc::kMetaSendsEscape;
    g_answers.meta_set = true;
  }
  if (out.empty()) return;
  out += esc::kAskDeviceAttributes;
  g_answers.asked_attributes = true;
  publish_emergency();
  write(out);
}

void TerminalSession::take_report(const TerminalReport& report) {
  switch (report.kind) {
    case TerminalReport::Kind::cursor_style: g_answers.style = report.value; break;
    case TerminalReport::Kind::mode_state:
      if (report.mode == 1036) g_answers.meta_before = report.value;
      break;
    case TerminalReport::Kind::device_attributes: g_answers.attributes_seen = true; break;
  }
  publish_emergency();
}

bool TerminalSession::set_mode(std::string_view set, std::string_view undo) {
  if (!open_) return false;
  write(set);
  g_modes_set += set;
  g_modes_undo.insert(0, undo);
  publish_emergency();
  return true;
}

void TerminalSession::note_cursor_style_changed() {
  if (g_answers.style_changed) return;
  g_answers.style_changed = true;
  publish_emergency();
}

void TerminalSession::close(std::string_view closing_bytes) {
  if (!open_) return;
  if (g_answers.asked_attributes && !g_answers.attributes_seen) {
    // Answers still on their way would reach the shell as typed text: take them first. What is
    // typed now is dropped, as the program is ending.
    KeyDecoder decoder;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    while (!g_answers.attributes_seen && !g_input_closed) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{g_state.input_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      decoder.feed(read_input());
      while (decoder.next()) {
      }
      while (const auto report = decoder.next_report()) take_report(*report);
    }
  }
  // The modes undone first: the closing bytes belong on the screen the session started on.
  std::string last = restoring_bytes();
  last += closing_bytes;
  write_all(g_state.output_fd, last.data(), last.size());
  g_state.emergency[0].length = 0;
  g_state.emergency[1].length = 0;
  ::tcsetattr(g_state.input_fd, TCSADRAIN, &g_state.original);
  uninstall_all();
  if (g_own_alt_stack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    g_own_alt_stack = false;
  }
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
  g_display_emergency.assign(bytes);
  publish_emergency();
}

bool TerminalSession::take_redraw() {
  if (g_state.redraw == 0) return false;
  g_state.redraw = 0;
  return true;
}

void TerminalSession::unread(std::string_view bytes) {
  g_unread.insert(0, bytes);
}

std::string TerminalSession::read_input() {
  std::string bytes = std::move(g_unread);
  g_unread.clear();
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
  if (!g_unread.empty()) return Wakeup::input;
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
