#pragma once
#include <string_view>

#include "platform/platform.hpp"
#include "startup/command_line.hpp"

namespace vz {

// Runs the whole program on the given machine with its command line; returns the exit code (0
// after the viewer or the usage screen, 7 after a start-up error, 2 for an unknown option).
int run_program(Platform& platform, const CommandLine& command_line);
// The same with a DOS command-line text, whose words between blanks are its arguments.
int run_program(Platform& platform, std::string_view command_line);

}  // namespace vz
