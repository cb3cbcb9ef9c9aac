/*
 * Runs the whole program inside the test process on the run's own machine, turning an exhausted
 * key script into a test failure instead of an escaping exception.
 */
#include "support/harness.hpp"

#include <gtest/gtest.h>

#include "startup/startup.hpp"

namespace vz::testing {

std::string dos_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

int ProgramRun::run(std::string_view command_line) {
  return run(read_command_line(command_line));
}

int ProgramRun::run(const CommandLine& command_line) {
  Platform platform = machine.platform();
  try {
    return run_program(platform, command_line);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the program asked for more keys than the script has";
    // ADD_FAILURE does not leave the function, so a value is still needed.
    return -1;
  }
}

}  // namespace vz::testing
