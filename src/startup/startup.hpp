#pragma once
#include <string_view>

#include "platform/platform.hpp"

namespace vz {

// Runs the whole program on the given machine with the command-line text after the program name;
// returns the exit code (0 after the viewer or the usage screen, 7 after a start-up error).
int run_program(Platform& platform, std::string_view command_line);

}  // namespace vz
