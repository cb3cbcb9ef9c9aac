#pragma once
// The program's one set of signal handlers, whichever output it uses (the terminal, the window,
// plain lines). A signal that ends the program runs the ending hooks (a save's unfinished file is
// removed, a spooler command stopped), writes the restore text the display registered, puts the
// terminal's own settings back, and then ends the program by that same signal with its default
// action (status 128 + N in a shell). A write past the file-size limit fails with EFBIG instead
// of ending the program (SIGXFSZ ignored), and a write to a pipe whose reader has gone fails
// with EPIPE (SIGPIPE ignored), so that the writer's own failure path runs.
#include <signal.h>
#include <termios.h>

#include <string_view>

namespace vz {

// The signals that end the program: HUP INT QUIT TERM ALRM USR1 USR2 VTALRM PROF XCPU PWR SYS
// TRAP STKFLT and the real-time signals. A save holds them off while it creates its file.
sigset_t ending_signals();

// Holds the given signals back for its lifetime, then puts the thread's mask back as it was: one
// that comes meanwhile is delivered afterwards. For steps that must not be cut apart (a file
// created and noted for removal, a command started and noted for stopping).
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) { held_ = ::pthread_sigmask(SIG_BLOCK, &signals, &before_) == 0; }
  ~SignalsHeld() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
  bool held_ = false;
};

// An async-signal-safe function that an ending signal or a fault runs before anything else.
// Each hook is kept once, for the rest of the process. There is room for 32; false (and a line on
// standard error) when there is none left, so that the caller does not start what it could not
// undo.
using EndingHook = void (*)();
bool add_ending_hook(EndingHook hook);
// Runs the ending hooks now: for an end that a person asks of the program while it is busy (a
// window closed while a save or a spooler command is under way), which then returns from main.
void run_ending_hooks();

// What a signal has asked of the program's main loop since it last looked.
enum class GuardEvent {
  redraw,        // a resize, or a return from suspension: the screen must be drawn anew
  resumed,       // the program was stopped and goes on: the terminal may have changed meanwhile
  modes_undone,  // a suspension wrote the restore text: the modes it undid must be set again
};

class ExitGuard {
 public:
  // Installs the handlers, the alternate signal stack the fault handlers run on (so that even a
  // stack overflow gives the terminal back), and ignores SIGPIPE and SIGXFSZ. A signal ignored
  // when the program started (nohup's SIGHUP) stays ignored; a fault handler someone else
  // installed (a sanitizer's) is left in place. Only one guard is active in a process: a second
  // one installs nothing.
  ExitGuard();
  // Puts back every handler and disposition as it was found.
  ~ExitGuard();
  ExitGuard(const ExitGuard&) = delete;
  ExitGuard& operator=(const ExitGuard&) = delete;

  bool active() const { return active_; }

  // The bytes written to fd when the program ends by a signal or is suspended; they must reset
  // every mode the display has set. Replaces the previous text as a whole (a handler always
  // writes one whole text, however long); empty: nothing is written.
  void set_restore_text(int fd, std::string_view bytes);

  // A terminal the guard gives back its `original` settings on every way out and takes again
  // with `own` after a suspension: from now on Ctrl+Z (SIGTSTP) suspends with the restore text
  // written, SIGCONT takes the terminal again, and a resize (SIGWINCH) asks for a redraw. False
  // when the guard is not active or already holds a terminal.
  bool guard_terminal(int tty_fd, const termios& original, const termios& own);
  // The terminal has been given back: suspension and resizes are no longer the guard's, and the
  // restore text is dropped.
  void release_terminal();

  // True once for each event that happened since it was last taken.
  bool take(GuardEvent event);
  // Readable (for poll) while a signal has woken the main loop; -1 without a guarded terminal.
  int wake_fd() const;
  // Empties the wake descriptor once its wake-up has been seen.
  void clear_wake();

  // Ends the program as `sig` would have without the guard, after the hooks and the restore
  // text: for a writer that meets the end of its reader (EPIPE) and ends as a pipeline expects.
  [[noreturn]] static void end_by_signal(int sig);
  // In a child between fork and exec (async-signal-safe): the signals the guard ignores and
  // blocks are given back their defaults, so the command runs as it would from a shell.
  static void reset_in_child();

 private:
  bool active_ = false;
};

}  // namespace vz
