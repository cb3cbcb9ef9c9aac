#pragma once
// The command line as the program reads it: the DOS rules for the name and the switches, and the
// few requests of its own that the program answers before anything else.
#include <span>
#include <string>
#include <string_view>

#include "platform/console.hpp"

namespace vz {

struct CommandLine {
  // What the command line asks for: the viewer (or its usage screen), or one of the answers
  // given before any file is looked at.
  enum class Request { view, help, version, bad_option };
  Request request = Request::view;
  // The DOS argument: every argument upper-cased, its quick switches removed, all of them joined
  // without the blanks between them (a blank inside an argument stays).
  std::string argument;
  // The name as the user typed it, for the notes (UTF-8): the same arguments in their own letter
  // case, joined by blanks, a character that code page 437 lacks as it was typed.
  std::string typed;
  bool quick = false;  // "/Q"
  bool dash = false;   // "-" as the whole name: the document on standard input
  // No name while standard input holds a document: read from it too (the program's entry decides).
  bool standard_input = false;
  std::string bad_option;  // the refused option, for bad_option
};

// Reads the arguments after the program name, each in code page 437. A character that code page
// 437 lacks arrives as a NUL byte; `lacking` holds those characters as typed (UTF-8), in their
// order, for the typed name ("?" for each one it does not hold).
CommandLine read_command_line(std::span<const std::string> arguments, std::span<const std::string> lacking = {});
// Reads a DOS command-line text, whose words between blanks and tabs are its arguments.
CommandLine read_command_line(std::string_view text);

// Answers a help, version or bad-option request on the console; returns the exit code. The help
// names help_file, where the installed help file is ("" when the program is not installed).
int answer_request(const CommandLine& line, Console& console, std::string_view help_file);

}  // namespace vz
