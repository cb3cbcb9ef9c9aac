#pragma once
// The real program in a pseudo-terminal: keys in, output fed into a terminal emulator.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../support/temp_folder.hpp"
#include "vterm_screen.hpp"

namespace vz::testing {

class PtyProgram {
 public:
  // Starts the program with the arguments in folder, in a terminal of rows x columns with
  // TERM=xterm-256color and the given extra environment (COLORTERM=truecolor and
  // VIDEZIZA_DOUBLE_WIDTH=0 unless overridden). `program` is the viewer unless another is named (a
  // shell, to run the viewer under job control).
  PtyProgram(const std::vector<std::string>& args, const std::string& folder, int rows, int columns,
             const std::map<std::string, std::string>& env = {}, const std::string& program = VIDEZIZA_BINARY);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void send(std::string_view bytes);
  // Reads output until none comes for quiet_ms; returns what came.
  std::string settle(int quiet_ms = 150);
  // Reads output until the condition on the screen holds (true) or timeout_ms passed (false).
  bool wait_for(const std::function<bool(const VtScreen&)>& condition, int timeout_ms = 5000);
  // Waits for the program to end; its exit code, 128 + the signal that ended it, or -1 on time-out.
  int wait_exit(int timeout_ms = 5000);
  void resize(int rows, int columns);
  // Writes to the emulator as if something else had drawn on the terminal.
  void scribble(std::string_view bytes) { screen_.feed(bytes); }
  void signal(int sig);
  // Whether the terminal answers queries (on by default); a terminal that never answers is common.
  void set_answering(bool on) { answering_ = on; }
  // Closes the terminal's master side: the program's terminal hangs up.
  void hang_up();

  const VtScreen& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  // The terminal settings when the program started and now.
  const termios& initial_termios() const { return initial_; }
  termios current_termios() const;

 private:
  bool read_some(int timeout_ms);

  VtScreen screen_;
  std::string output_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  termios initial_{};
  bool answering_ = true;
};

// The terminal settings that matter to a shell, compared field by field.
bool same_settings(const termios& a, const termios& b);

}  // namespace vz::testing
