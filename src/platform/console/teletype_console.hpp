#pragma once
#include <span>
#include <string>
#include <vector>

#include "pc/text_adapter.hpp"
#include "platform/console.hpp"

namespace vz {

// The console as the PC has it: a teletype writer into the text adapter's cells, using the
// adapter's cursor, wrapping at the last column and scrolling the whole screen up.
class TeletypeConsole final : public Console {
 public:
  explicit TeletypeConsole(TextAdapter& video) : video_(video) {}
  void clear() override;
  void set_colours(int foreground, int background) override;
  void print_line(std::string_view text, ConsoleStream stream) override;
  bool is_screen() const override { return true; }
  // The lines printed since the screen was last cleared, as they were given.
  std::span<const std::string> printed() const { return printed_; }

 private:
  void new_line();
  TextAdapter& video_;
  std::uint8_t attr_ = 7;
  bool pending_wrap_ = false;
  std::vector<std::string> printed_;
};

}  // namespace vz
