#pragma once
// The controlling terminal as a device: its settings (the user's own, and the raw mode the viewer
// reads keys in), its size, and the bytes that go in and out.
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/posix/fd.hpp"

namespace vz::term {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// What woke a wait on the terminal.
enum class Wakeup { input, signal, time_out };

class TtyDevice {
 public:
  // Keys come from the controlling terminal (/dev/tty, through an open file description of its
  // own, so that non-blocking reads do not touch the shell's), even when standard input is
  // redirected; output goes to output_fd. Nothing when there is no terminal to read settings of.
  static std::optional<TtyDevice> open(int output_fd);

  // Raw mode: no echo, no line editing, bytes as they come; ISIG stays on, so Ctrl+C, Ctrl+\ and
  // Ctrl+Z interrupt, quit and suspend at any moment.
  static termios raw_mode(termios settings);

  int input_fd() const { return own_input_.valid() ? own_input_.get() : output_fd_; }
  int output_fd() const { return output_fd_; }
  const termios& original() const { return original_; }
  const termios& raw() const { return raw_; }

  void enter_raw_mode() const;
  // Gives the terminal back its own settings once the output written so far has gone out.
  void leave_raw_mode() const;

  // Writes all bytes with as few system calls as the terminal allows (one, normally).
  void write(std::string_view bytes) const;
  // Reads the waiting input bytes without blocking.
  std::string read_input();
  // Waits until input arrives, wake_fd becomes readable (a signal needs attention; -1: none), or
  // timeout_ms passes (negative: no limit).
  Wakeup wait(int timeout_ms, int wake_fd);
  // True once the terminal has hung up: no key can come any more.
  bool input_closed() const { return input_closed_; }
  TerminalSize size() const;

 private:
  TtyDevice(Fd own_input, int output_fd) : own_input_(std::move(own_input)), output_fd_(output_fd) {}

  Fd own_input_;  // none when /dev/tty could not be opened: input is then read from output_fd
  int output_fd_;
  termios original_{};
  termios raw_{};
  bool input_closed_ = false;
};

}  // namespace vz::term
