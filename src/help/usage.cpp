#include "help/usage.hpp"

#include <array>
#include <string>
#include <string_view>

#include "core/delay.hpp"
#include "core/program.hpp"

namespace vz {

namespace {

// Palette entry of colour 7, the console's light grey, in the standard colour table.
constexpr int kGreyEntry = 7;
// The standard palette's light grey: 2/3 of full brightness.
constexpr int kGreyLevel = 42;

}  // namespace

void INFO(Program& p) {
  p.pc.video.set_palette(kGreyEntry, 0, 0, 0);

  const std::string rule(79, static_cast<char>(196));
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
  for (std::string_view line : lines) p.pc.console.print_line(line, ConsoleStream::output);

  for (int b = 0; b <= kGreyLevel; ++b) {
    const auto level = static_cast<std::uint8_t>(b);
    p.pc.video.set_palette(kGreyEntry, level, level, level);
    WAITLOOPS(p, 1);
  }
}

}  // namespace vz
