#pragma once
#include "platform/console.hpp"

namespace vz {

// The console when standard output is not a terminal: each line as UTF-8 text with a line feed,
// on standard output or standard error as the line asks. There is no screen to clear or colour.
class PlainConsole final : public Console {
 public:
  void clear() override {}
  void set_colours(int, int) override {}
  void print_line(std::string_view text, ConsoleStream stream) override;
  bool is_screen() const override { return false; }
};

}  // namespace vz
