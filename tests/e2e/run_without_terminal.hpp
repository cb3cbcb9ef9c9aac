#pragma once
// The real program started with no terminal at all: standard input /dev/null (or as given), a session of its
// own, standard output and standard error captured (or standard output sent to a given file).
#include <string>
#include <vector>

namespace vz::testing {

struct Outcome {
  int exit_code = -1;  // 128 + the signal when a signal ended it
  std::string out;     // standard output, when it was captured
  std::string err;
};

// Runs the program in folder with args; out_fd < 0 captures standard output, else it goes there;
// in_fd < 0 gives /dev/null as standard input, else that descriptor.
Outcome run_without_terminal(const std::vector<std::string>& args, const std::string& folder, int out_fd = -1,
                             int in_fd = -1);

}  // namespace vz::testing
