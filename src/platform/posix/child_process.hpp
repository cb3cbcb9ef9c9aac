#pragma once
// Commands the printer runs (the spooler's lp and lpstat): started with an argument vector, never
// through a shell, in a process group of their own, and waited for with a time-out, after which
// the whole group is stopped: a wrapper script's own children do not outlive the wait.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"

namespace vz {

struct ChildResult {
  int exit_code = -1;  // -1 when it did not end by itself in time or did not run
  std::string output;  // its standard output, when captured
};

// The program's path as the search path (PATH's value, "" for /usr/bin:/bin) finds it (an
// executable regular file), or "".
std::string find_on_path(std::string_view name, std::string_view path);

// Runs the program found on env's PATH, in env, with stdin from stdin_fd (or /dev/null when
// negative), stderr discarded and stdout captured or discarded, with messages in the C locale so
// that its answers can be read. Its process group is stopped when it has not ended by the time-out or when the
// wait is given up (the exit code is then -1), and when an ending signal ends the viewer
// meanwhile. Nothing when the program cannot be found or started.
std::optional<ChildResult> run_child(std::string_view program, std::vector<std::string> args, int stdin_fd,
                                     bool capture, std::chrono::milliseconds timeout,
                                     const std::function<bool()>& give_up, const Environment& env);

}  // namespace vz
