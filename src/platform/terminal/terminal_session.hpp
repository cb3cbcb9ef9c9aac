#pragma once
// The terminal as the viewer holds it: raw mode on the controlling terminal, one write per frame,
// the modes the display sets and the settings asked of the terminal. Every mode set here is
// undone on every way out: by close(), and through the exit guard, which writes the session's
// restore text when a signal ends or suspends the program.
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/exit_guard.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_answers.hpp"
#include "platform/terminal/terminal_modes.hpp"
#include "platform/terminal/tty_device.hpp"

namespace vz::term {

class TerminalSession {
 public:
  // Takes the controlling terminal into raw mode, with output to output_fd, and hands it to the
  // guard to give back. Nothing when there is no terminal or the guard holds one already.
  static std::optional<TerminalSession> open(int output_fd, ExitGuard& guard);

  TerminalSession(TerminalSession&& other) noexcept;
  TerminalSession& operator=(TerminalSession&&) = delete;
  TerminalSession(const TerminalSession&) = delete;
  ~TerminalSession();

  // Writes all bytes with as few system calls as the terminal allows (one, normally).
  void write(std::string_view bytes);
  // Undoes the modes set with set_mode and gives back the cursor style and Meta mode, writes the
  // closing bytes, then gives the terminal back its own settings and the guard its terminal.
  void close(std::string_view closing_bytes);

  TerminalSize size() const { return tty_.size(); }
  // Sets the bytes written if the program is killed or suspended (after each write they may be
  // cut short by): they must reset every mode the display uses.
  void set_emergency_bytes(std::string_view bytes);

  // Sets a terminal mode now and registers the bytes that undo it: they are written on every way
  // out (close, before its closing bytes; an ending signal; a suspension, after which the mode is
  // set again). False (nothing sent) when the session is closed.
  bool set_mode(std::string_view set, std::string_view undo);
  // Asks the terminal for what the session changes, so that close() gives it back: the cursor
  // style (DECRQSS) when the display sets cursor shapes, and, where the terminal has xterm's Meta
  // mode, whether Meta sends Esc, which is then switched on so that Alt+letter arrives as Esc and
  // the letter. Nothing waits for the answers; they come in the key input and are handed over by
  // take_report().
  void ask_terminal(bool cursor_shapes, bool meta_sends_escape);
  // An answer the key decoder found in the input.
  void take_report(const TerminalReport& report);
  // True while answers to ask_terminal are still on their way: whoever reads the keys takes them
  // before the session is closed, or they reach the shell as typed text.
  bool answers_pending() const { return answers_.pending(); }
  // The terminal has said that it has left and right margins (asked with the cursor style).
  bool left_right_margins() const { return answers_.left_right_margins(); }
  // The display has set a cursor style of its own: close() must give back the terminal's.
  void note_cursor_style_changed();

  // True once after a resize or a return from suspension: the screen must be drawn anew.
  bool take_redraw();

  // Reads the waiting input bytes without blocking.
  std::string read_input() { return tty_.read_input(); }
  // Puts bytes read elsewhere (keys typed while the display awaited answers) before the input.
  void unread(std::string_view bytes) { tty_.unread(bytes); }
  // Waits until input arrives, a signal needs attention, or timeout_ms passes (negative: no limit).
  Wakeup wait(int timeout_ms);
  // True once the terminal has hung up: no key can come any more.
  bool input_closed() const { return tty_.input_closed(); }

 private:
  TerminalSession(ExitGuard& guard, TtyDevice tty) : guard_(&guard), tty_(std::move(tty)) {}
  // What gives back the terminal's own modes, cursor style and Meta mode.
  std::string restoring_bytes() const;
  // Gives the guard the display's emergency bytes and the session's restoring bytes.
  void publish();

  ExitGuard* guard_;
  TtyDevice tty_;
  TerminalModes modes_;
  TerminalAnswers answers_;
  std::string display_emergency_;
  bool open_ = false;
};

}  // namespace vz::term
