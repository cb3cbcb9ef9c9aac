#include "platform/plain_console.hpp"

#include <cstdio>
#include <string>

#include "platform/cp437.hpp"

namespace vz {

void PlainConsole::print_line(std::string_view text, ConsoleStream stream) {
  std::string line = cp437::to_utf8(text);
  line += '\n';
  if (stream == ConsoleStream::error) {
    // Whatever went to standard output first comes first where both streams meet.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

}  // namespace vz
