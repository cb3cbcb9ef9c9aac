#pragma once
#include "platform/console.hpp"

namespace vz {

// The console when standard output is not a terminal: each line as UTF-8 text with a line feed,
// on standard output or standard error as the line asks. There is no screen to clear or colour.
// Once a write to standard output has failed (a full disk), nothing more is written there; a
// closed pipe ends the program by SIGPIPE.
class PlainConsole final : public Console {
 public:
  // Ends the program as a signal does (the exit guard's end_by_signal, which runs its ending
  // hooks first); called with SIGPIPE when the reader of standard output has gone.
  using EndBySignal = void (*)(int sig);
  explicit PlainConsole(EndBySignal end_by_signal) : end_by_signal_(end_by_signal) {}

  void clear() override {}
  void set_colours(int, int) override {}
  void print_line(std::string_view text, ConsoleStream stream) override;
  void print_text_line(std::string_view utf8, ConsoleStream stream) override;
  bool is_screen() const override { return false; }

  // Flushes standard output and gives the exit code of the run: the program's own, or 1 when
  // its output could not be written, which is then said on standard error.
  int finish(int exit_code);

 private:
  // errno after a failed write to standard output; a closed pipe ends the program here.
  int write_error();

  EndBySignal end_by_signal_;
  int error_ = 0;  // errno of the first failed write to standard output
};

}  // namespace vz
