// Placeholder entry point until the terminal platform is written.
#include <string>

#include "platform/headless/headless.hpp"
#include "startup/startup.hpp"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  return argc > 0 ? 0 : 1;
}
