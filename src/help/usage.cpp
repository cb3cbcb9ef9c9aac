/*
 * Builds the usage screen as a fixed list of lines and passes it to print_fading_in, which prints
 * them and raises their grey.
 */
#include "help/usage.hpp"

#include <array>
#include <string>
#include <string_view>

#include "core/program.hpp"
#include "effects/fade.hpp"

namespace vz {

void INFO(Program& p) {
  // Code page 437's horizontal line, across 79 of the 80 columns.
  const std::string rule(79, static_cast<char>(196));
  // The entries are views, so the three rule lines point into the local string, which must stay
  // alive and unchanged until printing is done. The size is spelled out: with fewer entries than
  // 18 the rest would be empty views and print as blank lines, and with more the code would not
  // compile.
  const std::array<std::string_view, 18> lines = {
      rule,
      " Larkspan for MS-DOS by Ostrevi",
      rule,
      " This program can display both normal text files and specially formatted text",
      " files with colors.",
      "",
      " Syntax: VIDEZIZA [TEXTFILE.EXT] [/Q]",
      "   TEXTFILE.EXT - The name of the file you wish to display. This can be almost",
      "                  any file with plain text formatting.",
      "                  If no file is specified, MERU.HLP will be displayed and, if",
      "                  this also fails, the first text file found will be read.",
      "   /Q           - Quick Display Mode. This will disable the fancy screen fade",
      "                  effect to increase performance on slower computers.",
      "",
      " ",
      " ",
      "",
      rule,
  };
  print_fading_in(p, lines);
}

}  // namespace vz
