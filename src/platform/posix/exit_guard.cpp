#include "platform/posix/exit_guard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace vz {

namespace {

// The ending signals with a fixed number; the real-time ones are added where they are used
// (SIGRTMIN and SIGRTMAX are known only when the program runs).
constexpr std::array kEndingSignals{SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
                                    SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSYS,  SIGTRAP, SIGSTKFLT};
// Faults: the terminal is given back as far as a crashing process can.
constexpr std::array kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Suspension, continuation and resizes, handled while a terminal is guarded.
constexpr std::array kTerminalSignals{SIGTSTP, SIGCONT, SIGWINCH};
// Ignored so that the write fails and its writer's failure path runs.
constexpr std::array kIgnoredSignals{SIGPIPE, SIGXFSZ};

// The restore write gives up after this many waits of kRestoreWaitMs on a terminal that takes no
// bytes: a process that is ending must not hang on its terminal.
constexpr int kRestoreAttempts = 20;
constexpr int kRestoreWaitMs = 10;
// How long the restore text is given to reach the terminal before its own settings are back.
constexpr int kRestoreSettleMs = 5;
// A handler's own stack, so that even a stack overflow can give the terminal back.
constexpr std::size_t kAltStackBytes = 64 * 1024;
// Room for the hooks of every part of the program that leaves something to undo (a save's file, a
// picture's file, a spooler command, ...); one more is refused, and said so.
constexpr std::size_t kMaxHooks = 32;

// A restore text in a buffer that grows as the texts do: it is grown only while a handler cannot
// be reading it (it is not the published one).
struct RestoreText {
  volatile sig_atomic_t fd = -1;
  volatile std::size_t length = 0;
  char* bytes = nullptr;
  std::size_t capacity = 0;
};

// Everything the handlers read: plain data, each part written before it is published. The
// restore text is kept twice: a new text goes into the buffer not in use, and only then, after a
// signal fence, does `text_index` switch to it, so a handler always writes one whole text.
struct GuardState {
  RestoreText text[2];
  volatile sig_atomic_t text_index = 0;
  volatile sig_atomic_t tty_fd = -1;  // published after `original` and `own` are written
  termios original{};
  termios own{};
  volatile sig_atomic_t events[3] = {};
  volatile sig_atomic_t wake_write = -1;
  int wake_read = -1;
  struct sigaction previous[NSIG] = {};
  bool installed[NSIG] = {};
};

GuardState g_state;
bool g_active = false;
EndingHook g_hooks[kMaxHooks] = {};
volatile sig_atomic_t g_hook_count = 0;
alignas(16) char g_alt_stack[kAltStackBytes];
bool g_own_alt_stack = false;

void fence() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void mark(GuardEvent event) {
  g_state.events[static_cast<int>(event)] = 1;
}

// A plain action: the default one (SIG_DFL) or ignoring the signal (SIG_IGN), nothing masked.
struct sigaction plain_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return action;
}

template <typename Each>
void for_each_ending_signal(Each each) {
  for (int sig : kEndingSignals) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

// Async-signal-safe: writes as much as the descriptor takes within a bounded time, without
// blocking (it is made non-blocking for the time of the write).
void write_bounded(int fd, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool made_non_blocking =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  for (int attempts = 0; length > 0 && attempts < kRestoreAttempts;) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    ++attempts;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, kRestoreWaitMs);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  if (made_non_blocking) ::fcntl(fd, F_SETFL, flags);
}

void run_hooks() {
  const sig_atomic_t count = g_hook_count;
  fence();
  for (sig_atomic_t i = 0; i < count; ++i) g_hooks[i]();
}

// Async-signal-safe: the restore text, then the terminal's own settings.
void restore() {
  const sig_atomic_t index = g_state.text_index;
  fence();
  const RestoreText& text = g_state.text[index];
  const std::size_t length = text.length;
  if (length > 0 && text.fd >= 0) write_bounded(text.fd, text.bytes, length);
  const int tty = g_state.tty_fd;
  fence();
  if (tty < 0) return;
  // The terminal's own settings discard output in transit at a Ctrl+C (no NOFLSH): a second
  // Ctrl+C that comes just after them would throw the restore text away before the terminal
  // has read it. The program's settings keep it, for the moment the terminal needs to take it.
  if (length > 0 && text.fd >= 0) ::poll(nullptr, 0, kRestoreSettleMs);
  ::tcsetattr(tty, TCSANOW, &g_state.original);
}

void wake_main_loop() {
  const int fd = g_state.wake_write;
  if (fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

void take_terminal_again() {
  const int tty = g_state.tty_fd;
  fence();
  if (tty >= 0) ::tcsetattr(tty, TCSANOW, &g_state.own);
  mark(GuardEvent::redraw);
  mark(GuardEvent::resumed);
  wake_main_loop();
}

// Ends the process by `sig` with its default action; `sig` is blocked (by the handler's mask or
// by the caller) until its default action is back.
[[noreturn]] void end_by_default(int sig) {
  const struct sigaction dfl = plain_action(SIG_DFL);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal whose default action does not end the process.
  ::_exit(128 + sig);
}

// The handler stays installed while it runs (no SA_RESETHAND): a second ending signal that came
// before the handler's mask took hold would otherwise meet the default action and end the
// program before the terminal is given back. The default action comes back only here, at the end.
void on_ending_signal(int sig) {
  run_hooks();
  restore();
  end_by_default(sig);
}

void on_resize(int) {
  const int saved = errno;
  mark(GuardEvent::redraw);
  wake_main_loop();
  errno = saved;
}

void on_continue(int) {
  const int saved = errno;
  take_terminal_again();
  errno = saved;
}

void on_suspend(int) {
  const int saved = errno;
  restore();
  mark(GuardEvent::modes_undone);
  const struct sigaction dfl = plain_action(SIG_DFL);
  struct sigaction mine {};
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  take_terminal_again();
  errno = saved;
}

// While a handler runs, no other signal of the guard's interrupts it.
sigset_t handler_mask() {
  sigset_t mask = ending_signals();
  for (int sig : kTerminalSignals) sigaddset(&mask, sig);
  return mask;
}

struct sigaction action_for(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handler_mask();
  action.sa_flags = flags | SA_ONSTACK;
  return action;
}

// Every signal, held back while handlers are put in place: one that comes meanwhile is delivered
// afterwards, to the action finally in place, never to one that is taken back.
sigset_t all_signals() {
  sigset_t all;
  sigfillset(&all);
  return all;
}

// Called with all signals held: the action is set and the previous one read in one
// call, and put back in the rare case it has to stay.
void install(int sig, const struct sigaction& action, bool only_over_default) {
  struct sigaction previous {};
  if (::sigaction(sig, &action, &previous) != 0) return;
  const bool plain = (previous.sa_flags & SA_SIGINFO) == 0;
  const bool was_default = plain && previous.sa_handler == SIG_DFL;
  const bool was_ignored = plain && previous.sa_handler == SIG_IGN;
  // A signal the caller chose to ignore (nohup's SIGHUP) stays ignored.
  if (was_ignored || (only_over_default && !was_default)) {
    ::sigaction(sig, &previous, nullptr);
    return;
  }
  g_state.previous[sig] = previous;
  g_state.installed[sig] = true;
}

void uninstall(int sig) {
  if (!g_state.installed[sig]) return;
  ::sigaction(sig, &g_state.previous[sig], nullptr);
  g_state.installed[sig] = false;
}

}  // namespace

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&set](int sig) { sigaddset(&set, sig); });
  return set;
}

bool add_ending_hook(EndingHook hook) {
  const sig_atomic_t count = g_hook_count;
  if (hook == nullptr) return false;
  if (std::find(g_hooks, g_hooks + count, hook) != g_hooks + count) return true;
  if (static_cast<std::size_t>(count) >= kMaxHooks) {
    std::fprintf(stderr, "videziza: no room for another ending hook (%zu kept)\n", kMaxHooks);
    return false;
  }
  g_hooks[count] = hook;
  fence();
  g_hook_count = count + 1;
  return true;
}

void run_ending_hooks() {
  run_hooks();
}

ExitGuard::ExitGuard() {
  if (g_active) return;
  g_active = true;
  active_ = true;
  g_state.text_index = 0;
  g_state.text[0].length = 0;
  g_state.text[1].length = 0;
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t mine{};
    mine.ss_sp = g_alt_stack;
    mine.ss_size = sizeof g_alt_stack;
    g_own_alt_stack = ::sigaltstack(&mine, nullptr) == 0;
  }
  const SignalsHeld held(all_signals());
  const struct sigaction ending = action_for(on_ending_signal, 0);
  for_each_ending_signal([&ending](int sig) { install(sig, ending, false); });
  for (int sig : kFaultSignals) install(sig, ending, true);
  const struct sigaction ignore = plain_action(SIG_IGN);
  for (int sig : kIgnoredSignals) g_state.installed[sig] = ::sigaction(sig, &ignore, &g_state.previous[sig]) == 0;
}

ExitGuard::~ExitGuard() {
  if (!active_) return;
  release_terminal();
  set_restore_text(-1, {});
  for (int sig = 1; sig < NSIG; ++sig) uninstall(sig);
  if (g_own_alt_stack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    g_own_alt_stack = false;
  }
  g_active = false;
}

void ExitGuard::set_restore_text(int fd, std::string_view bytes) {
  if (!active_) return;
  const sig_atomic_t next = 1 - g_state.text_index;
  RestoreText& target = g_state.text[next];
  target.length = 0;
  target.fd = fd;
  if (bytes.size() > target.capacity) {
    delete[] target.bytes;
    target.bytes = new char[bytes.size()];
    target.capacity = bytes.size();
  }
  if (!bytes.empty()) std::memcpy(target.bytes, bytes.data(), bytes.size());
  target.length = bytes.size();
  fence();
  g_state.text_index = next;
  fence();
}

bool ExitGuard::guard_terminal(int tty_fd, const termios& original, const termios& own) {
  if (!active_ || g_state.tty_fd >= 0 || tty_fd < 0) return false;
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_state.wake_read = wake[0];
  g_state.wake_write = wake[1];
  for (auto& event : g_state.events) event = 0;
  g_state.original = original;
  g_state.own = own;
  fence();
  g_state.tty_fd = tty_fd;
  fence();
  const SignalsHeld held(all_signals());
  install(SIGWINCH, action_for(on_resize, SA_RESTART), false);
  install(SIGCONT, action_for(on_continue, SA_RESTART), false);
  install(SIGTSTP, action_for(on_suspend, SA_RESTART), false);
  return true;
}

void ExitGuard::release_terminal() {
  if (!active_ || g_state.tty_fd < 0) return;
  for (int sig : kTerminalSignals) uninstall(sig);
  set_restore_text(-1, {});
  g_state.tty_fd = -1;
  fence();
  const int wake_write = g_state.wake_write;
  g_state.wake_write = -1;
  fence();
  ::close(wake_write);
  ::close(g_state.wake_read);
  g_state.wake_read = -1;
}

bool ExitGuard::take(GuardEvent event) {
  volatile sig_atomic_t& flag = g_state.events[static_cast<int>(event)];
  if (flag == 0) return false;
  flag = 0;
  return true;
}

int ExitGuard::wake_fd() const {
  return active_ ? g_state.wake_read : -1;
}

void ExitGuard::clear_wake() {
  if (!active_ || g_state.wake_read < 0) return;
  char drain[64];
  while (::read(g_state.wake_read, drain, sizeof drain) > 0) {
  }
}

void ExitGuard::end_by_signal(int sig) {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, nullptr);
  run_hooks();
  restore();
  end_by_default(sig);
}

void ExitGuard::reset_in_child() {
  const struct sigaction dfl = plain_action(SIG_DFL);
  for (int sig = 1; sig < NSIG; ++sig)
    if (g_state.installed[sig]) ::sigaction(sig, &dfl, nullptr);
  for (int sig : kIgnoredSignals) ::sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace vz
