#pragma once
// The terminal as the viewer holds it: raw mode on the controlling terminal, one write per frame,
// the modes the display sets, the questions asked of the terminal with their answers, and the one
// reader of its input, which gives the answers to the session and the keys to the keyboard. Every
// mode set here is undone on every way out: by close(), and through the exit guard, which writes
// the session's restore text when a signal ends or suspends the program.
#include <cstdint>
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
  // Asks the questions, with the DA1 fence after them, in one write. Nothing waits for the
  // answers here: they come in the input and are taken by the one decoder whenever it reads.
  // Among them, where the terminal has xterm's Meta mode, whether Meta sends Esc, which is then
  // switched on so that Alt+letter arrives as Esc and the letter.
  void ask_terminal(const Questions& questions);
  // Reads the input until the fence of the questions asked last has come, the input closes, or
  // kAnswerWaitMs have passed since they were asked. Keys typed meanwhile are kept for next_key.
  void await_answers();
  // The program has ended: answers still on their way are taken before the terminal is given
  // back, or they would reach the shell as typed text. A terminal that has begun to answer (or
  // holds an answer cut off) is waited for until its fence, for at most kAnswerWaitMs; one that
  // answered nothing in the time allowed at the start never will and is not waited for.
  void take_last_answers();
  const TerminalAnswers& answers() const { return answers_; }
  // The display has set a cursor style of its own: close() must give back the terminal's.
  void note_cursor_style_changed();

  // A terminal answers within a few milliseconds or not at all.
  static constexpr int kAnswerWaitMs = 100;

  // The input: keys and answers through the one decoder. take_input reads the bytes waiting
  // without blocking (now_us: when), and hands the answers among them to the answers at once.
  void take_input(std::uint64_t now_us);
  std::optional<Key> next_key() { return decoder_.next(); }
  // When the bytes pending (a sequence begun) are to be taken as they stand, 0 when none is
  // pending: once no byte followed within the decoder's sequence time-out, but not while the
  // answers asked for are still due (till their fence, or kAnswerWaitMs after asking): an answer
  // that arrives in parts must not become keys.
  std::uint64_t input_due_us() const;
  // Takes the pending bytes as they stand if that is due at now_us.
  void time_out_input(std::uint64_t now_us);

  // True once after a resize or a return from suspension: the screen must be drawn anew.
  bool take_redraw();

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

  // Hands the answers the decoder found to the answers, and the guard what they change.
  void take_reports();
  // True while the fence of the questions asked last has not come.
  bool fence_outstanding() const { return answers_.fences_answered() < answers_.fences_asked(); }

  ExitGuard* guard_;
  TtyDevice tty_;
  TerminalModes modes_;
  TerminalAnswers answers_;
  KeyDecoder decoder_;
  std::uint64_t last_byte_us_ = 0;    // when input last came
  std::uint64_t answers_due_us_ = 0;  // till when the answers asked for last are awaited
  bool answers_begun_ = false;        // an answer has come since the questions were asked
  std::string display_emergency_;
  bool open_ = false;
};

}  // namespace vz::term
