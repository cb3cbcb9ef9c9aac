#pragma once
// The terminal as a device: raw mode on the controlling terminal, its size, one write per frame,
// and the signals that concern a full-screen program. Every mode set here is undone on every way
// out, through a path that is safe inside a signal handler.
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.hpp"

namespace vz::term {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// What woke a wait on the terminal.
enum class Wakeup { input, signal, time_out };

class TerminalSession {
 public:
  // Takes the controlling terminal into raw mode, with output to output_fd. Only one session can
  // be open in a process.
  static std::optional<TerminalSession> open(int output_fd);

  TerminalSession(TerminalSession&& other) noexcept;
  TerminalSession& operator=(TerminalSession&&) = delete;
  TerminalSession(const TerminalSession&) = delete;
  ~TerminalSession();

  // Writes all bytes with as few system calls as the terminal allows (one, normally).
  void write(std::string_view bytes);
  // Undoes the modes set with set_mode and gives back the cursor style and Meta mode, writes the
  // closing bytes, then gives the terminal back its own settings and signal handling.
  void close(std::string_view closing_bytes);

  TerminalSize size() const;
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
  // The display has set a cursor style of its own: close() must give back the terminal's.
  void note_cursor_style_changed();

  // True once after a resize or a return from suspension: the screen must be drawn anew.
  bool take_redraw();

  // Reads the waiting input bytes without blocking.
  std::string read_input();
  // Puts bytes read elsewhere (keys typed while the display awaited answers) before the input.
  void unread(std::string_view bytes);
  // Waits until input arrives, a signal needs attention, or timeout_ms passes (negative: no limit).
  Wakeup wait(int timeout_ms);
  // True once the terminal has hung up: no key can come any more.
  bool input_closed() const;

 private:
  TerminalSession() = default;
  bool open_ = false;
};

}  // namespace vz::term
