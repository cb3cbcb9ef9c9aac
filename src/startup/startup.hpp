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

// Answers a request the command line makes in place of the viewer (its help, its version, an
// unknown option) on the console; the help names the installed help file, as files find it.
// Returns the exit code.
int answer_at_once(const CommandLine& command_line, Console& console, Files& files);

// A note or message (code page 437) as the program tells it on the console's error stream, which
// writes it in UTF-8 with every control byte shown as the PC's glyph for it, so that nothing from
// outside (a file's name, a variable's value) acts on the terminal it is read on.
std::string message_line(std::string_view text);
// Text from outside (a system's message, a variable's value, a name given in UTF-8) for a message
// (UTF-8): control bytes shown as the PC's glyphs, a character that code page 437 lacks as "?".
std::string outside_text(std::string_view utf8);

// Runs the whole program on the given machine with its command line; returns the exit code (0
// after the viewer or the usage screen, 7 after a start-up error, 2 for an unknown option).
int run_program(Platform& platform, const CommandLine& command_line);
// The same with a DOS command-line text, whose words between blanks are its arguments.
int run_program(Platform& platform, std::string_view command_line);

}  // namespace vz
