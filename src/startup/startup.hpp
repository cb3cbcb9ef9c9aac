#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "startup/command_line.hpp"

namespace vz {

// The command line at the program's entry, from the arguments after the program's name as the
// system gives them (UTF-8, the shell's words): each goes into code page 437, and a character that
// code page 437 lacks becomes a NUL byte, which no file name holds, so such an argument names no
// file. The viewer, its snapshots and the tests of them all enter here.
CommandLine typed_command_line(std::span<const std::string> arguments);

// Runs the whole program on the given machine with its command line; returns the exit code (0
// after the viewer or the usage screen, 7 after a start-up error, 2 for an unknown option).
int run_program(Platform& platform, const CommandLine& command_line);
// The same with a DOS command-line text, whose words between blanks are its arguments.
int run_program(Platform& platform, std::string_view command_line);

}  // namespace vz
